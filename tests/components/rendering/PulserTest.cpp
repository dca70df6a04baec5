// The pulser's alpha wave on the render components of its subtree, on a
// game clock set by hand.
#include "graphics/RenderFixture.h"

#include "components/rendering/Pulser.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/TemplateManager.h"
#include "support/ManualGameClock.h"

#include <cmath>

namespace VRN::RenderTests {
namespace {

// Each test builds a fresh "torch" tree through build and drives the pulser by writing
// clock.gameTime before calling update.
class PulserTest : public RenderFixture {
protected:
    // The standard materials and the "sheet" texture must be loaded before build, because both
    // sprites in its XML name that texture.
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadTexture("sheet");
    }

    // Splices the frequency text into the Pulser's attribute; returns nullptr if the load fails,
    // so callers assert before use.
    Pulser* build(const char* frequency)
    {
        const std::string xml = std::string(R"(<node name="torch"><Pulser frequency=")") + frequency
            + R"("/><SpriteRenderer texture="sheet" blendColor="0.2 0.4 0.6 1"/>
                 <node name="glow"><SpriteRenderer texture="sheet" blendColor="1 0.5 0.25 0.9"/></node></node>)";
        root = load(xml.c_str());
        return root ? root->getComponent<Pulser>() : nullptr;
    }

    ManualGameClock clock;
    Node* root = nullptr;
};

TEST_F(PulserTest, EveryRendererGetsTheAlphaOfTheGameTimeWithItsColourKept)
{
    // Rows two and four share a frequency-times-time product of 0.25 and expect the same 4/7,
    // while frequency 0 keeps alpha at 0.
    const struct {
        const char* frequency;
        float time;
        float alpha;
    } cases[] = {
        {"1", 0.0f, 0.0f},
        {"1", 0.25f, 4.0f / 7.0f},
        {"0", 0.25f, 0.0f},
        {"2", 0.125f, 4.0f / 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.frequency) + " at " + std::to_string(c.time));
        Pulser* pulser = build(c.frequency);
        ASSERT_NE(pulser, nullptr);
        // Two renderers: the torch's own sprite and the one on its "glow" child.
        EXPECT_EQ(pulser->rendererCount(), 2u);
        clock.gameTime = c.time;
        pulser->update(UPDATE_RENDER);
        auto* own = root->getComponent<SpriteRenderer>();
        auto* glow = root->getChildByPath("glow")->getComponent<SpriteRenderer>();
        EXPECT_NEAR(own->blendColor().a, c.alpha, 1e-5f);
        EXPECT_NEAR(glow->blendColor().a, c.alpha, 1e-5f);
        // Only alpha changes; the glow's original alpha of 0.9 is replaced while its RGB stays.
        EXPECT_EQ(glm::vec3(own->blendColor()), glm::vec3(0.2f, 0.4f, 0.6f));
        EXPECT_EQ(glm::vec3(glow->blendColor()), glm::vec3(1.0f, 0.5f, 0.25f));
        // Destroying root here lets the next row's build start from an empty scene.
        nodes()->destroy(root, false);
    }
}

TEST_F(PulserTest, TheWaveStaysBetweenZeroAndEightSevenths)
{
    float highest = 0.0f;
    // 20000 samples over one unit of time at frequency 1.
    for (int i = 0; i < 20000; ++i) {
        const float alpha = Pulser::alphaAt(1.0f, static_cast<float>(i) / 20000.0f);
        EXPECT_GE(alpha, 0.0f);
        EXPECT_LE(alpha, 8.0f / 7.0f);
        highest = std::max(highest, alpha);
    }
    EXPECT_GT(highest, 1.0f) << "values above 1 are passed on";
}

// A destroyed child is skipped; the pulser itself leaves no template link
// behind for the next component in its slot.
TEST_F(PulserTest, DestroyedChildrenAreSkippedAndTheTemplateLinkGoes)
{
    Pulser* pulser = build("1");
    ASSERT_NE(pulser, nullptr);
    // The child is destroyed before the update, which must then touch only the torch's sprite.
    nodes()->destroy(root->getChildByPath("glow"), false);
    clock.gameTime = 0.25f;
    pulser->update(UPDATE_RENDER);
    EXPECT_NEAR(root->getComponent<SpriteRenderer>()->blendColor().a, 4.0f / 7.0f, 1e-5f);

    TemplateManager* templates = Singleton<TemplateManager>::instance();
    // A link registered for the pulser must be dropped when its node is destroyed.
    templates->addLinkInfo(pulser, new TemplateLinkInfo());
    nodes()->destroy(root, false);
    EXPECT_EQ(templates->getLinkInfo(pulser), nullptr);
}

} // namespace
} // namespace VRN::RenderTests
