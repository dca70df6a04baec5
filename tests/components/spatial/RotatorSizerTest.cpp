// The rotator's turn per frame on the engine's step (capped, scaled, stopped
// by the pause) and the sizer's box; both drop their template link.
#include "Varnel.h"

#include "components/spatial/Rotator.h"
#include "components/spatial/Sizer.h"
#include "core/Singleton.h"
#include "core/TemplateManager.h"
#include "support/ComponentXml.h"
#include "support/FakeClock.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

using namespace VRN;
using TestSupport::addFromXml;

namespace {

// Fixture for the rotator and sizer tests. The fake clock is set to 1000 s before startClocks, so
// the engine's clocks start from that time. After that, the step a frame sees is only what frame()
// advances.
class RotatorSizer : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        clock.set(1000.0);
        engine.startClocks();
    }

    // Advances the fake clock before the update, so the engine measures exactly `seconds` of
    // elapsed time. The engine may then cap, scale or zero that step.
    void frame(double seconds)
    {
        clock.advance(seconds);
        engine.update();
    }

    FakeClock clock;
    Varnel engine;
};

TEST_F(RotatorSizer, RotatorTurnsBySpeedTimesTheCappedScaledStep)
{
    // Each case gives the speed per second, the engine's time scale and pause, the frame length
    // and count, and the expected turn per frame. For example, the capped case runs 0.2 s frames
    // and expects 0.05 per frame, so the step is cut to 0.05 s. The half-scale case expects 1 ×
    // 1/60 × 0.5 per frame.
    const struct {
        const char* name;
        float speed;
        float timeScale;
        bool paused;
        double frameSeconds;
        int frames;
        float perFrame;
    } cases[] = {
        {"60 fps", 1.0f, 1.0f, false, 1.0 / 60.0, 60, 1.0f / 60.0f},
        {"a long frame is capped", 1.0f, 1.0f, false, 0.2, 3, 0.05f},
        {"negative speed", -2.0f, 1.0f, false, 1.0 / 60.0, 30, -2.0f / 60.0f},
        {"zero speed", 0.0f, 1.0f, false, 1.0 / 60.0, 10, 0.0f},
        {"half time scale", 1.0f, 0.5f, false, 1.0 / 60.0, 30, 0.5f / 60.0f},
        {"paused", 3.0f, 1.0f, true, 1.0 / 60.0, 10, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* wheel = make("wheel");
        // Starting away from zero makes the final check fail if the rotator sets the rotation
        // instead of adding to it.
        wheel->setRotation(0.25f);
        // std::to_string prints a float with six decimals, for example "-2.000000". The parsed
        // value is checked on the next line.
        auto* rotator = addFromXml<Rotator>(wheel, ("<Rotator speed=\"" + std::to_string(c.speed) + "\"/>").c_str());
        ASSERT_NE(rotator, nullptr);
        EXPECT_FLOAT_EQ(rotator->settings().speed, c.speed);
        engine.setTimeScale(c.timeScale);
        engine.setPaused(c.paused);
        for (int i = 0; i < c.frames; ++i) {
            const float before = wheel->rotation();
            frame(c.frameSeconds);
            // Every frame is checked on its own, so a cap or pause that only held on some frames
            // would still be caught.
            EXPECT_NEAR(wheel->rotation() - before, c.perFrame, 1e-5f) << "frame " << i;
        }
        // For the 60 fps case this is 0.25 + 60 × (1/60) = 1.25. The tolerance is looser than the
        // per-frame one because float error builds up over the frames.
        EXPECT_NEAR(wheel->rotation(), 0.25f + c.perFrame * static_cast<float>(c.frames), 1e-4f);
        // The pause and time scale are engine state, so they are reset here. All nodes are also
        // deleted, so the next case starts unpaused, unscaled and with a fresh wheel.
        engine.setPaused(false);
        engine.setTimeScale(1.0f);
        Singleton<NodeManager>::instance()->deleteAll();
    }
}

TEST_F(RotatorSizer, RotatorMarksTheNodeDirtyEvenAtZeroSpeed)
{
    Node* wheel = make("wheel");
    auto* rotator = addFromXml<Rotator>(wheel, "<Rotator speed=\"0\"/>");
    ASSERT_NE(rotator, nullptr);
    frame(1.0 / 60.0); // the node manager's update clears the flags
    ASSERT_FALSE(wheel->isRenderDirty());
    // Calls the rotator's update directly instead of running an engine frame. With speed 0 it must
    // still set the render-dirty flag while the rotation stays at 0.
    rotator->update(UPDATE_128);
    EXPECT_TRUE(wheel->isRenderDirty());
    EXPECT_FLOAT_EQ(wheel->rotation(), 0.0f);
}

TEST_F(RotatorSizer, SizerGivesAnEmptyNodeItsBoxCentredOnTheNode)
{
    Node* panel = make("panel");
    // With the position (30, -10) and a 200 × 100 size, a box centred on the node gives x0 = 30 -
    // 100 = -70 and y0 = -10 - 50 = -60.
    panel->setPosition({30.0f, -10.0f});
    auto* sizer = addFromXml<Sizer>(panel, "<Sizer size=\"200 100\"/>");
    ASSERT_NE(sizer, nullptr);
    const Node::Box& box = panel->boundingBox();
    EXPECT_FLOAT_EQ(box.width(), 200.0f);
    EXPECT_FLOAT_EQ(box.height(), 100.0f);
    EXPECT_FLOAT_EQ(box.x0, -70.0f);
    EXPECT_FLOAT_EQ(box.y0, -60.0f);
    // The box must follow setSize at once, with no frame in between.
    sizer->setSize({40.0f, 20.0f});
    EXPECT_FLOAT_EQ(panel->boundingBox().width(), 40.0f);
}

// Link records are kept by address: a component that later takes the same
// pool slot must not inherit the record of the one before.
TEST_F(RotatorSizer, DeInitDropsTheTemplateLinkOfBoth)
{
    Node* node = make("both");
    // One component of each type sits on the same node, and both go through the same link check
    // below.
    Component* components[] = {addFromXml<Rotator>(node, "<Rotator/>"), addFromXml<Sizer>(node, "<Sizer/>")};
    TemplateManager* templates = Singleton<TemplateManager>::instance();
    TiXmlDocument document;
    document.Parse("<Rotator templateName=\"spinner\"/>");
    // The template is built from a parsed element and held by unique_ptr, so the test releases it
    // at the end.
    std::unique_ptr<ComponentTemplate> spinner(templates->createComponentTemplate(document.RootElement()));
    ASSERT_NE(spinner, nullptr);
    for (Component* component : components) {
        ASSERT_NE(component, nullptr);
        // The record is made by hand and points at spinner. It is registered under the component's
        // address, which is the key the lookup uses.
        auto* link = new TemplateLinkInfo;
        link->templateBase = spinner.get();
        templates->addLinkInfo(component, link);
        ASSERT_NE(templates->getLinkInfo(component), nullptr);
        // deInit alone must remove the record kept under this address.
        component->deInit();
        EXPECT_EQ(templates->getLinkInfo(component), nullptr) << component->info->name;
    }
    // After both deInits, spinner's linkedObjects must hold neither component.
    EXPECT_TRUE(spinner->linkedObjects.empty());
}

} // namespace
