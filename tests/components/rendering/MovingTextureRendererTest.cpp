// The moving-texture sprite: its private clone of "movingTexturedAlpha",
// where "scale" and "speed" live, and what the recording GL layer sees
// uploaded when its faces are drawn.
#include "graphics/RenderFixture.h"

#include "components/rendering/MovingTextureRenderer.h"
#include "core/properties/PropertyBase.h"
#include "support/ManualGameClock.h"

#include <string>
#include <vector>

namespace VRN::RenderTests {
namespace {

enum MovingUniform : int32_t { TimeUniform = 20, SpeedUniform = 21, ScaleUniform = 22 };

class MovingTexture : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadTexture("clouds");
        loadMovingMaterial(true);
    }

    void loadMovingMaterial(bool withParameters, bool withTexcoords = true)
    {
        gl.locations = {{"a_position", 0},          {"a_texcoord", 1},       {"u_modelMtx", ModelUniform},
                        {"u_viewMtx", ViewUniform}, {"u_projMtx", ProjectionUniform}, {"u_blendcolor", ColorUniform},
                        {"time", TimeUniform},      {"speed", SpeedUniform}, {"scale", ScaleUniform}};
        if (!withTexcoords)
            gl.locations.erase("a_texcoord");
        const std::string folder = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/shaders/";
        Shader::Def def;
        def.vertexPath = FixedSymbolize((folder + "tint.vsh").c_str());
        def.fragmentPath = FixedSymbolize((folder + "tint.fsh").c_str());
        def.parameters.emplace(FixedSymbolize("time"), FixedSymbolize("f32"));
        if (withParameters) {
            def.parameters.emplace(FixedSymbolize("speed"), FixedSymbolize("V2f"));
            def.parameters.emplace(FixedSymbolize("scale"), FixedSymbolize("V2f"));
        }
        // Clones keep the shader they were made with: a new one gets a name
        // of its own.
        const char* shader = !withTexcoords ? "movingShaderFlat" : withParameters ? "movingShader" : "movingShaderBare";
        ASSERT_NE(shaders()->load(FixedSymbolize(shader), &def), nullptr);
        materials()->unload(FixedSymbolize("movingTexturedAlpha"));
        loadMaterial("movingTexturedAlpha", shader);
    }

    MovingTextureRenderer* loadOne(const char* name, const std::string& attributes)
    {
        const std::string xml = std::string("<node name=\"") + name + "\" layer=\"main\"><MovingTextureRenderer texture=\"clouds\" "
            + attributes + "/></node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        nodes()->update();
        return node ? node->getComponent<MovingTextureRenderer>() : nullptr;
    }

    static std::string cloneName(const MovingTextureRenderer* sprite)
    {
        return std::string("movingTexturedAlpha.") + sprite->owner->pathName() + "."
            + std::to_string(sprite->handle & 0xFFFu);
    }
};

TEST_F(MovingTexture, AnyNamedMaterialEndsAsAClonedMovingMaterialHoldingTheValues)
{
    for (const char* named : {"defaultMaterial", "textured", "flat", "noSuchMaterial"}) {
        SCOPED_TRACE(named);
        const std::string node = std::string("sky_") + named;
        auto* sprite = loadOne(node.c_str(), std::string("material=\"") + named + "\" scale=\"2 1\" speed=\"0.25 -0.5\"");
        ASSERT_NE(sprite, nullptr);
        EXPECT_STREQ(sprite->material(), "movingTexturedAlpha");
        Material* clone = sprite->customMaterial();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(std::string(clone->name), cloneName(sprite));
        EXPECT_EQ(materials()->getIfLoaded(FixedSymbolize(cloneName(sprite).c_str())), clone);
        EXPECT_EQ(RenderMask::materialSlot(sprite->renderInfo().mask), clone->slot());
        EXPECT_EQ(sprite->scale(), glm::vec2(2.0f, 1.0f));
        EXPECT_EQ(sprite->speed(), glm::vec2(0.25f, -0.5f));
        std::string text;
        ASSERT_TRUE(sprite->getProperty("speed")->getString(sprite, text));
        EXPECT_NE(text.find("0.25"), std::string::npos) << text;
    }
}

// The pool slot in the clone's name is the whole number, from slot 0 on.
TEST_F(MovingTexture, CloneNamesCarryTheWholeSlotNumber)
{
    std::vector<MovingTextureRenderer*> sprites;
    for (int i = 0; i < 12; ++i)
        sprites.push_back(loadOne(("band" + std::to_string(i)).c_str(), "speed=\"0.1 0\""));
    bool sawSlot0 = false;
    bool sawTwoDigits = false;
    for (MovingTextureRenderer* sprite : sprites) {
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->customMaterial(), nullptr);
        EXPECT_EQ(std::string(sprite->customMaterial()->name), cloneName(sprite));
        sawSlot0 |= (sprite->handle & 0xFFFu) == 0;
        sawTwoDigits |= (sprite->handle & 0xFFFu) >= 10;
    }
    EXPECT_TRUE(sawSlot0);
    EXPECT_TRUE(sawTwoDigits);
}

// Every draw activates each sprite's own clone: its speed and the game time
// of the frame go up with it.
TEST_F(MovingTexture, EachSpriteUploadsItsOwnSpeedAndTheTimeOfEveryFrame)
{
    ManualGameClock clock;
    addCamera();
    auto* slow = loadOne("slow", "speed=\"0.1 0\" size=\"4 4\"");
    auto* fast = loadOne("fast", "speed=\"0.3 0\" size=\"4 4\"");
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(fast, nullptr);
    EXPECT_NE(slow->customMaterial(), fast->customMaterial());

    for (float time : {2.5f, 3.0f}) {
        SCOPED_TRACE(time);
        clock.gameTime = time;
        nodes()->update();
        slow->update(UPDATE_RENDER);
        fast->update(UPDATE_RENDER);
        gl.clear();
        renderManager()->draw();
        int times = 0;
        std::vector<double> speeds;
        for (const GLRecorder::Call& call : gl.calls) {
            if (std::string(call.function) == "setUniform1f" && call.args[0] == static_cast<double>(TimeUniform)) {
                ++times;
                EXPECT_EQ(call.args[1], time);
            }
            if (std::string(call.function) == "setUniform2f" && call.args[0] == static_cast<double>(SpeedUniform))
                speeds.push_back(call.args[1]);
        }
        EXPECT_EQ(times, 2);
        ASSERT_EQ(speeds.size(), 2u);
        EXPECT_NE(speeds[0], speeds[1]);
        EXPECT_NEAR(speeds[0] + speeds[1], 0.4, 1e-6);
    }
}

TEST_F(MovingTexture, SettingTheMaterialReleasesTheCloneAndALaterSpeedMakesANewOne)
{
    auto* sprite = loadOne("band", "speed=\"0.2 0\"");
    ASSERT_NE(sprite, nullptr);
    const std::string name = cloneName(sprite);
    const uint32_t liveBefore = materials()->liveCount();

    sprite->setMaterial(FixedSymbolize("textured"));
    EXPECT_EQ(sprite->customMaterial(), nullptr);
    EXPECT_EQ(materials()->getIfLoaded(FixedSymbolize(name.c_str())), nullptr);
    EXPECT_EQ(materials()->liveCount(), liveBefore - 1);
    EXPECT_STREQ(sprite->material(), "textured");

    sprite->setSpeed(glm::vec2(0.7f, 0.0f));
    ASSERT_NE(sprite->customMaterial(), nullptr);
    EXPECT_STREQ(sprite->material(), "movingTexturedAlpha");
    EXPECT_EQ(sprite->speed(), glm::vec2(0.7f, 0.0f));
    // A fresh clone starts from the shader's values, not the old clone's.
    EXPECT_EQ(sprite->scale(), glm::vec2(1.0f));

    // Freed with its node, the clone goes back to the material manager.
    nodes()->destroy(sprite->owner, false);
    EXPECT_EQ(materials()->getIfLoaded(FixedSymbolize(name.c_str())), nullptr);
    EXPECT_EQ(materials()->liveCount(), liveBefore - 1);
}

// A moving material whose vertices are not the sprite's (no texture
// coordinates) fails the sprite's material test; the material still ends as
// "movingTexturedAlpha" under one clone, and that clone keeps the level's
// values rather than starting again from the shader's.
TEST_F(MovingTexture, AMovingMaterialOfAnotherLayoutKeepsTheLevelsValues)
{
    loadMovingMaterial(true, false);
    const uint32_t liveBefore = materials()->liveCount();
    auto* sprite = loadOne("drift", "scale=\"2 1\" speed=\"0.25 -0.5\"");
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->material(), "movingTexturedAlpha");
    ASSERT_NE(sprite->customMaterial(), nullptr);
    EXPECT_EQ(std::string(sprite->customMaterial()->name), cloneName(sprite));
    EXPECT_EQ(materials()->liveCount(), liveBefore + 1);
    EXPECT_EQ(sprite->scale(), glm::vec2(2.0f, 1.0f));
    EXPECT_EQ(sprite->speed(), glm::vec2(0.25f, -0.5f));
}

// Reading before any clone exists makes it; a material whose shader lacks
// the parameters ignores the writes and reads zero.
TEST_F(MovingTexture, ReadsBeforeTheCloneAndMissingParametersAreHarmless)
{
    Node* node = load("<node name=\"bare\" layer=\"main\"/>");
    ASSERT_NE(node, nullptr);
    auto* sprite = static_cast<MovingTextureRenderer*>(
        Singleton<ComponentManager>::instance()->allocateFor(MovingTextureRenderer::_info.id, node, nullptr));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->customMaterial(), nullptr);
    EXPECT_EQ(sprite->speed(), glm::vec2(1.0f)) << "the shader's value";
    EXPECT_NE(sprite->customMaterial(), nullptr);
    nodes()->destroy(node, false); // before its material is replaced

    loadMovingMaterial(false);
    auto* plain = loadOne("plain", "speed=\"0.5 0.5\" scale=\"3 3\"");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->customMaterial(), nullptr);
    EXPECT_EQ(plain->speed(), glm::vec2(0.0f));
    EXPECT_EQ(plain->scale(), glm::vec2(0.0f));
}

} // namespace
} // namespace VRN::RenderTests
