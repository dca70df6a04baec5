// A sprite animation drawn by Mesa in a real window (run under Xvfb): at a
// known game time the sprite shows the frame and the blend colour its
// keyframes give.
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationFixture.h"
#include "components/spatial/NodeAnimator.h"
#include "core/ConfigurationManager.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/GLTestWindow.h"
#include "support/WindowPixels.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace VRN {
namespace {

using Pixel = std::array<int, 4>;

class AnimationGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        // Starting at 50 gives drawFrameAt a fixed base: the animation is started while the clock
        // reads 50, so the seconds passed to drawFrameAt are measured from the start of playback.
        clock.time = 50.0;
        GameClock::install(&clock);
        // Pools are recreated before the scene is set up, so the node made in the test gets its
        // components from empty pools.
        Singleton<ComponentManager>::instance()->recreatePools();
        nodes()->initScene(64);
        nodes()->setSceneState(0);
        Singleton<ConfigurationManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(64);
        textures()->init();

        // The shader sources are read from the engine's own data folder in the source tree, so
        // this test draws with the same textured shader the engine uses.
        const std::string folder = std::string(VARNEL_SOURCE_DIR) + "/data/global/shaders/";
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((folder + "textured.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((folder + "textured.fsh").c_str());
        // A fatal assertion in SetUp stops the test body from running, so a missing shader or
        // material is not reported later as a wrong pixel.
        ASSERT_NE(Singleton<ShaderManager>::instance()->load(FixedSymbolize("texturedShader"), &shaderDef), nullptr);
        Material::Def materialDef;
        materialDef.shader = FixedSymbolize("texturedShader");
        materialDef.wrapMode = 0x812F; // clamp to edge
        ASSERT_NE(materials()->load(FixedSymbolize("textured"), &materialDef), nullptr);

        // Two frames of one texel each: frame 0 red, frame 1 blue.
        const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
        texture = std::make_unique<Texture>();
        // Two texels of four channels each. The grid of two columns and one row makes each texel
        // one sprite frame, chosen by the sprite's frame index.
        texture->setPixels(2, 1, 4, pixels);
        texture->setGrid(2, 1);
        // Uploading needs the GL context of the test window, which is why REQUIRE_TEST_WINDOW
        // comes first.
        ASSERT_TRUE(texture->upload());

        camera = new Camera2D("camera1");
        camera->init();
        // With the director's camera off, drawing goes through this camera, and at() uses the same
        // camera to map world points to pixels.
        render()->registerCamera(camera);
        render()->useDirectorsCam(false);
        // A green background can't be mistaken for the red or blue frames or their blends, so a
        // pixel outside the sprite is easy to check.
        render()->setBackgroundColor(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    }

    void TearDown() override
    {
        // This runs before anything is torn down, so it catches a GL error raised by any draw in
        // the test.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        render()->shutdown();
        // The background goes back to grey so that a later test does not start with this fixture's
        // green.
        render()->setBackgroundColor(glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
        // The texture is released before the texture manager shuts down.
        texture.reset();
        materials()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
        Singleton<AnimationManager>::instance()->unloadAll();
        textures()->shutdown();
        Singleton<TaskManager>::instance()->killAll();
        Singleton<ConfigurationManager>::instance()->shutdown();
        Singleton<EventManager>::instance()->clear();
        GameClock::install(nullptr);
        ClearSymbols();
    }

    static NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
    static MaterialManager* materials() { return Singleton<MaterialManager>::instance(); }
    static TextureManager* textures() { return Singleton<TextureManager>::instance(); }
    static RenderManager* render() { return Singleton<RenderManager>::instance(); }

    // The frame at the clock's time: the animators' stage, the node
    // hand-over, the sprite's stage 512, the draw.
    void drawFrameAt(double seconds, NodeAnimator* animator, SpriteRenderer* sprite)
    {
        clock.time = 50.0 + seconds;
        // Order matters: the animator writes the sprite's frame and blend colour, the node update
        // hands them over, the sprite applies them at its own stage, then the scene is drawn.
        // glFinish makes sure the draw has completed before a pixel is read.
        animator->update(UPDATE_128);
        nodes()->update();
        sprite->update(UPDATE_512);
        render()->draw();
        glFinish();
    }

    Pixel at(glm::vec2 world) const
    {
        const glm::vec2 screen = camera->worldToScreen(world, true);
        // The screen coordinates are truncated to whole pixels before the read.
        const auto bytes = TestSupport::readPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
        return Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
    }

    HandClock clock;
    std::unique_ptr<Texture> texture;
    Camera2D* camera = nullptr;
};

// Only red, green and blue are compared, each within 3. Alpha is ignored even though EXPECT_PIXEL
// passes 255 and prints the fourth value when a check fails.
bool near(const Pixel& pixel, const Pixel& expected)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - expected[i]) > 3)
            return false;
    return true;
}

// The do/while makes the macro a single statement, and the pixel expression is evaluated only
// once, into value_.
#define EXPECT_PIXEL(pixel, r, g, b)                                                                       \
    do {                                                                                                   \
        const Pixel value_ = (pixel);                                                                      \
        EXPECT_TRUE(near(value_, Pixel{r, g, b, 255}))                                                     \
            << "got " << value_[0] << " " << value_[1] << " " << value_[2] << " " << value_[3];           \
    } while (0)

TEST_F(AnimationGL, TheWingShowsTheFrameAndBlendColourOfItsKeyframes)
{
    TiXmlDocument document;
    // At 0.5 s being halfway to index 30, thirty indices take one second. Frame 0 is
    // white-blended, index 30 switches to frame 1 under cyan, and index 60 goes back.
    document.Parse(R"(<animation type="Sprite">
        <keyframe index="0" frame="0" useKeyColor="true" blendColor="1 1 1 1"/>
        <keyframe index="30" frame="1" useKeyColor="true" blendColor="0 1 1 1"/>
        <keyframe index="60" frame="0" useKeyColor="true" blendColor="1 1 1 1"/></animation>)");
    std::unique_ptr<Animation::Def> def(
        Singleton<AnimationManager>::instance()->createDefFromXml(document.RootElement()));
    Animation* flash = Singleton<AnimationManager>::instance()->load(FixedSymbolize("flash"), def.get());
    ASSERT_NE(flash, nullptr);

    TiXmlDocument nodeDocument;
    nodeDocument.Parse(R"(<node name="wing" layer="main" position="30 20">
                          <SpriteRenderer size="40 20"/>
                          <NodeAnimator targetType="Sprite"/>
                      </node>)");
    Node* wing = nodes()->createFromXml(nodeDocument.RootElement(), "level");
    ASSERT_NE(wing, nullptr);
    // Only the tree-built stage is run; the level stages are never needed to play this animation.
    wing->callInit(nullptr, INIT_TREE_BUILT);
    auto* sprite = wing->getComponent<SpriteRenderer>();
    auto* animator = wing->getComponent<NodeAnimator>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(animator, nullptr);
    sprite->setTexture(texture.get());
    animator->playAnimation(flash);

    // Halfway to the second keyframe: still frame 0 (red), its red channel
    // blended halfway from white to cyan.
    drawFrameAt(0.5, animator, sprite);
    // Halfway, the blend's red is 0.5. The red texel gives 255 × 0.5 ≈ 128, and green stays 0
    // because the texel has no green.
    EXPECT_PIXEL(at({30.0f, 20.0f}), 128, 0, 0);
    // This point lies outside the sprite placed at 30,20, so only the background shows.
    EXPECT_PIXEL(at({-60.0f, 0.0f}), 0, 255, 0);
    // Just past the second keyframe: frame 1 (blue) under a cyan blend.
    drawFrameAt(1.02, animator, sprite);
    // At 1.02 s, index 30 (1 s) has passed. The blue texel times a cyan blend keeps 0,0,255, and
    // the red blend drifting back toward white changes nothing because the texel has no red.
    EXPECT_PIXEL(at({30.0f, 20.0f}), 0, 0, 255);
}

} // namespace
} // namespace VRN
