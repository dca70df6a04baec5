// The showcase level of the render components ("Showcase.renderers"), run
// by the engine's frame with the GL layer recording: what each of its nodes
// files, and the debug keys that step through the levels.
#include "support/LevelHarness.h"

#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/PrimitiveRenderer.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/Layer.h"
#include "core/gameManagement/LevelState.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

class ShowcaseRenderers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Showcase.renderers"));
        ASSERT_NE(LevelHarness::node("frame0"), nullptr);
        run.frame();
    }

    static uint32_t slotOf(const char* material)
    {
        const Material* m = Singleton<MaterialManager>::instance()->getIfLoaded(FixedSymbolize(material));
        return m ? m->slot() : 0xFFFFFFFFu;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(ShowcaseRenderers, EveryRendererFilesWhatTheLevelDescribes)
{
    const Texture* sheet = Singleton<TextureManager>::instance()->getIfLoaded(FixedSymbolize("showcase"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->frames.size(), 4u);

    // Frames 0 to 3 side by side, and frame 7, which shows frame 0.
    const struct {
        const char* node;
        uint32_t frame;
    } tiles[] = {{"frame0", 0}, {"frame1", 1}, {"frame2", 2}, {"frame3", 3}, {"frame7", 0}, {"fast", 3}};
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile.node);
        const auto faces = run.facesOf(tile.node);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].texture, sheet->glTexture);
        EXPECT_EQ(faces[0].vertexCount, 4u);
        EXPECT_EQ(faces[0].materialSlot, slotOf("textured"));
        EXPECT_EQ(faces[0].layer, static_cast<uint32_t>(Layer::main));
        auto* base = static_cast<SpriteRendererBase*>(
            LevelHarness::node(tile.node)->getComponentThatImplements<SpriteRendererBase>());
        EXPECT_EQ(base->frame(), tile.frame);
        EXPECT_EQ(base->frameQuad(), sheet->frames[tile.frame]);
    }

    // Overlap by layerZ, the tint, the hidden tile.
    EXPECT_GT(run.facesOf("over").at(0).layerZ, run.facesOf("under").at(0).layerZ);
    EXPECT_EQ(run.facesOf("tinted").at(0).colour, glm::vec4(1, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(run.facesOf("hidden").empty());

    // Rectangles flat, "textured" included, each in its colour.
    for (const char* rect : {"rectRed", "rectGreen", "rectBlue", "rectTextured"}) {
        SCOPED_TRACE(rect);
        const auto faces = run.facesOf(rect);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].materialSlot, slotOf("flat"));
        EXPECT_EQ(faces[0].texture, 0u);
        EXPECT_EQ(faces[0].vertexCount, 4u);
    }
    EXPECT_EQ(run.facesOf("rectTextured")[0].colour, glm::vec4(1, 0.6f, 0.1f, 1));

    // The world label: two lines, the backslash and the named glyph; one
    // indexed face in the label bucket, drawn with the font's page.
    const auto label = run.facesOf("label");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_TRUE(label[0].labelBucket);
    EXPECT_EQ(label[0].primitiveMode, 4u);
    EXPECT_EQ(label[0].materialSlot, slotOf("font"));
    const Texture* page = Singleton<TextureManager>::instance()->getIfLoaded(FixedSymbolize("defaultFont"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(label[0].texture, page->glTexture);
    auto* text = LevelHarness::node("label")->getComponent<BitmapFontLabel>();
    EXPECT_EQ(text->text(), "Two lines\\nback\\\\slash <buttonA>");
    // "Two lines" 8 glyphs (the blank has no quad of its own but is a glyph),
    // "back\slash <buttonA>": 4 + 1 + 5 + 1 + 1.
    EXPECT_EQ(label[0].vertexCount, 4u * (9 + 12));
    EXPECT_EQ(label[0].indexCount, 6u * (9 + 12));
    EXPECT_EQ(text->size().y, 2.0f * 37.0f);

    // The caption and the note on the interface layer.
    for (const char* ui : {"caption", "uiNote"}) {
        SCOPED_TRACE(ui);
        const auto faces = run.facesOf(ui);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].layer, static_cast<uint32_t>(Layer::UI));
    }
    // The backdrop of the environment, behind everything.
    ASSERT_EQ(run.facesOf("backdrop").size(), 1u);
    EXPECT_EQ(run.facesOf("backdrop")[0].layer, static_cast<uint32_t>(Layer::back));
}

// Ctrl+N steps to the next level of the group (wrapping round after its
// last), Ctrl+B to the level registered before.
TEST_F(ShowcaseRenderers, TheDebugKeysStepThroughTheShowcaseAndBack)
{
    GameStateManager* states = Singleton<GameStateManager>::instance();
    const uint32_t renderers = states->currentLevelIndex();
    ASSERT_STREQ(states->levelName(renderers), "Showcase.renderers");
    run.keyDown(Key::N, true);
    run.keyUp(Key::N, true);
    run.frame();
    run.frame();
    EXPECT_NE(states->currentLevelIndex(), renderers);
    ASSERT_NE(states->currentLevel(), nullptr);
    EXPECT_STREQ(states->currentLevel()->group, "Showcase");
    EXPECT_EQ(LevelHarness::node("frame0"), nullptr);

    // Back to the renderers, from the level after them or, when they are
    // the group's last, from the first.
    states->loadLevel("Showcase.renderers");
    run.frame();
    run.frame();
    ASSERT_NE(LevelHarness::node("frame0"), nullptr);
    run.keyDown(Key::B, true);
    run.frame();
    run.frame();
    EXPECT_STREQ(states->currentStateName(), "Showcase.animation");
    EXPECT_EQ(states->currentLevelIndex(), renderers - 1);
    EXPECT_NE(LevelHarness::node("finchPerch"), nullptr);
    EXPECT_EQ(LevelHarness::node("frame0"), nullptr);

    run.keyDown(Key::B, true);
    run.frame();
    run.frame();
    EXPECT_STREQ(states->currentStateName(), "Test.playground");
    EXPECT_EQ(states->currentLevelIndex(), renderers - 2);
    EXPECT_NE(LevelHarness::node("crate7"), nullptr);
    EXPECT_EQ(LevelHarness::node("finchPerch"), nullptr);
}

// Frames and ticks run on the fake clock: 1/60 s is five ticks.
TEST_F(ShowcaseRenderers, FramesStepTheSimulationOnTheFakeClock)
{
    const unsigned before = run.engine().tickCount();
    run.frame(1.0 / 60.0);
    EXPECT_EQ(run.engine().tickCount() - before, 5u);
    run.ticks(7);
    EXPECT_EQ(run.engine().tickCount() - before, 12u);
    // A recorded frame draws; the recording saw the label's indexed draw.
    ASSERT_NE(run.recorder(), nullptr);
    run.recorder()->clear();
    run.frame();
    EXPECT_GE(run.recorder()->count("VBO::drawElements"), 3u) << "the two labels and the caption";
}

} // namespace
