// A frame drawn by Mesa in a real window (run under Xvfb): a sprite's
// colours are read back where the camera puts them, straight into the
// window and through the camera's post-process framebuffer; an outline's
// smoothed line beside a sprite.
#include "components/rendering/PathRenderer.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/GLTestWindow.h"
#include "support/WindowPixels.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace VRN {
namespace {

using Pixel = std::array<int, 4>;

// Draws real frames in a GL window and reads pixels back. It rebuilds the same registries as the
// window-less fixture and loads the shipped textured shader.
class RenderGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This stands before any registry is touched, so nothing is set up or torn down half-way
        // when no test window is present.
        REQUIRE_TEST_WINDOW();
        Singleton<ComponentManager>::instance()->recreatePools();
        // A 64-node scene, enough for the few nodes these tests create.
        nodes()->initScene(64);
        nodes()->setSceneState(0);
        config()->init();
        Singleton<TaskManager>::instance()->init(64);
        textures()->init();

        // The shipped shaders from the source tree are used, since a real GL driver compiles and
        // links them here.
        const std::string folder = std::string(VARNEL_SOURCE_DIR) + "/data/global/shaders/";
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((folder + "textured.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((folder + "textured.fsh").c_str());
        ASSERT_NE(Singleton<ShaderManager>::instance()->load(FixedSymbolize("texturedShader"), &shaderDef), nullptr);
        Material::Def materialDef;
        materialDef.shader = FixedSymbolize("texturedShader");
        // Clamping keeps samples near the sprite's left and right edges from wrapping into the
        // opposite texel, which would blur the pure red and blue checked below.
        materialDef.wrapMode = 0x812F; // clamp to edge
        ASSERT_NE(materials()->load(FixedSymbolize("textured"), &materialDef), nullptr);

        // Two texels: red on the left, blue on the right.
        const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
        // The texture belongs to the fixture rather than the texture manager, and each test hands
        // it to its sprites with setTexture.
        texture = std::make_unique<Texture>();
        // Width 2, height 1, four channels per texel, taken from the array above.
        texture->setPixels(2, 1, 4, pixels);
        texture->setGrid(1, 1);
        // The upload must succeed before any sprite samples the texture; otherwise every pixel
        // check would see garbage.
        ASSERT_TRUE(texture->upload());

        camera = new Camera2D("camera1");
        camera->init();
        render()->registerCamera(camera);
        render()->useDirectorsCam(false);
        // The window size in pixels, used to locate the screen centre once the camera moves.
        window = Singleton<RenderContext>::instance()->getDimensions();
        ASSERT_GT(window.x, 0);
    }

    void TearDown() override
    {
        // GL errors are checked first, so an error raised by the test itself fails it before
        // teardown issues its own GL calls.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        render()->shutdown();
        render()->setBackgroundColor(glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
        // The fixture's texture is released before the material, shader and texture managers are
        // shut down.
        texture.reset();
        materials()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
        textures()->shutdown();
        Singleton<TaskManager>::instance()->killAll();
        config()->shutdown();
        Singleton<EventManager>::instance()->clear();
        ClearSymbols();
    }

    static NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
    static ConfigurationManager* config() { return Singleton<ConfigurationManager>::instance(); }
    static MaterialManager* materials() { return Singleton<MaterialManager>::instance(); }
    static TextureManager* textures() { return Singleton<TextureManager>::instance(); }
    static RenderManager* render() { return Singleton<RenderManager>::instance(); }

    // Builds a node tree from XML and returns its SpriteRenderer, or nullptr if no node was
    // created. Callers assert on the result.
    SpriteRenderer* makeSprite(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        Node* node = nodes()->createFromXml(document.RootElement(), "level");
        EXPECT_NE(node, nullptr);
        return node ? node->getComponent<SpriteRenderer>() : nullptr;
    }

    // One frame: node hand-over, stage 512 of the sprites, the draw.
    void drawFrame(std::initializer_list<SpriteRenderer*> sprites)
    {
        nodes()->update();
        for (SpriteRenderer* sprite : sprites)
            sprite->update(UPDATE_512);
        render()->draw();
        // glFinish blocks until the frame is complete, so the pixel reads that follow see it.
        glFinish();
    }

    // The window pixel under a world point of a layer without parallax.
    Pixel at(glm::vec2 world) const
    {
        // Maps the world point through the camera to window pixels; the coordinates are truncated
        // to ints when read.
        const glm::vec2 screen = camera->worldToScreen(world, true);
        Pixel pixel{};
        const auto bytes = TestSupport::readPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
        for (int i = 0; i < 4; ++i)
            pixel[i] = bytes[i];
        return pixel;
    }

    // Compares red, green and blue with a tolerance of 3; alpha, the fourth entry, is never
    // compared.
    static bool near(const Pixel& pixel, const Pixel& expected)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(pixel[i] - expected[i]) > 3)
                return false;
        return true;
    }

    std::unique_ptr<Texture> texture;
    Camera2D* camera = nullptr;
    glm::ivec2 window{0, 0};
};

// The do/while makes the macro a single statement. The pixel expression is evaluated once, and all
// four channels are printed on failure.
#define EXPECT_PIXEL(pixel, r, g, b)                                                                       \
    do {                                                                                                   \
        const Pixel value_ = (pixel);                                                                      \
        EXPECT_TRUE(near(value_, Pixel{r, g, b, 255}))                                                     \
            << "got " << value_[0] << " " << value_[1] << " " << value_[2] << " " << value_[3];           \
    } while (0)

TEST_F(RenderGL, ASpriteShowsItsTexelsWhereTheCameraPutsItOnTheBackgroundColour)
{
    render()->setBackgroundColor(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    SpriteRenderer* sprite = makeSprite(R"(<node name="s" layer="main" position="30 20">
                                              <SpriteRenderer size="40 20"/>
                                          </node>)");
    ASSERT_NE(sprite, nullptr);
    sprite->setTexture(texture.get());
    drawFrame({sprite});

    // The sprite spans x 10..50 and y 10..30; its left quarter is red, its
    // right quarter blue.
    EXPECT_PIXEL(at({13.0f, 20.0f}), 255, 0, 0);
    EXPECT_PIXEL(at({47.0f, 20.0f}), 0, 0, 255);
    EXPECT_PIXEL(at({13.0f, 27.0f}), 255, 0, 0);
    // Both points lie outside the sprite's box, so only the green background shows there.
    EXPECT_PIXEL(at({-60.0f, 0.0f}), 0, 255, 0);
    EXPECT_PIXEL(at({30.0f, 35.0f}), 0, 255, 0);

    // The camera moves: the sprite goes the other way on screen.
    camera->setPosition(glm::vec2(30.0f, 20.0f));
    drawFrame({sprite});
    EXPECT_PIXEL(at({13.0f, 20.0f}), 255, 0, 0);
    const glm::vec2 centre = camera->worldToScreen(glm::vec2(30.0f, 20.0f), true);
    // The sprite's centre, now under the camera, lands within a pixel of half the window width.
    EXPECT_NEAR(centre.x, window.x / 2.0f, 1.0f);
}

TEST_F(RenderGL, WithPostProcessingTheSceneReachesTheWindowThroughTheFramebufferNode)
{
    TiXmlDocument document;
    // Post-processing is switched on through the level configuration, as a scene would do it.
    document.Parse("<config><postProcess value=\"true\"/></config>");
    config()->parseScene(document.RootElement()->FirstChildElement(), "level");
    render()->setBackgroundColor(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));

    SpriteRenderer* sprite = makeSprite(R"(<node name="s" layer="main" position="30 20">
                                              <SpriteRenderer size="40 20"/>
                                          </node>)");
    // The display node covers the 1920 x 1080 design space.
    SpriteRenderer* display = makeSprite(R"(<node name="camera1.fb0" layer="camera1.fb0" position="960 540">
                                               <SpriteRenderer size="1920 1080"/>
                                           </node>)");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(display, nullptr);
    sprite->setTexture(texture.get());
    // This runs after both nodes exist, so the display sprite can be given the framebuffer texture
    // that the next line checks.
    render()->createFramebuffers();
    ASSERT_NE(render()->framebuffers(camera), nullptr);
    EXPECT_EQ(display->textureObject(), (*render()->framebuffers(camera))[0]->texture());

    // Both sprites are updated: the scene sprite files into the framebuffer pass and the display
    // sprite files the quad shown in the window.
    drawFrame({sprite, display});

    // Upright (the node's scale (1, -1) undoes the framebuffer's row
    // order), in the same place; the window is cleared to black here.
    EXPECT_PIXEL(at({13.0f, 27.0f}), 255, 0, 0);
    EXPECT_PIXEL(at({47.0f, 13.0f}), 0, 0, 255);
    EXPECT_PIXEL(at({30.0f, 35.0f}), 0, 0, 0);
    EXPECT_PIXEL(at({-60.0f, 0.0f}), 0, 0, 0);
}

// The outline keeps its material's line smoothing and width; the sprite
// drawn after it, and the frame's end, find line smoothing off again.
TEST_F(RenderGL, ALineIsDrawnSmoothAndWideAndTheFacesWithoutLineSmoothing)
{
    // The flat material gets a line width of 3 over the shipped default shader, for the outline
    // below.
    const std::string folder = std::string(VARNEL_SOURCE_DIR) + "/data/global/shaders/";
    Shader::Def shaderDef;
    shaderDef.vertexPath = FixedSymbolize((folder + "default.vsh").c_str());
    shaderDef.fragmentPath = FixedSymbolize((folder + "default.fsh").c_str());
    ASSERT_NE(Singleton<ShaderManager>::instance()->load(FixedSymbolize("defaultShader"), &shaderDef), nullptr);
    Material::Def materialDef;
    materialDef.shader = FixedSymbolize("defaultShader");
    materialDef.lineWidth = 3.0f;
    ASSERT_NE(materials()->load(FixedSymbolize("flat"), &materialDef), nullptr);
    // On a black background any red read along the scan row comes from the white line.
    render()->setBackgroundColor(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    // A white triangle's outline; its left edge crosses y = 0 at x = -55.
    TiXmlDocument document;
    // With autoCenter off, the points are offsets from the node at (-40, 0). The left edge runs
    // from world (-70, -30) to (-40, 30) and is halfway up at y = 0, so -70 + 15 = -55.
    document.Parse(R"(<node name="outline" layer="main" position="-40 0">
                          <Path autoCenter="false" points="-30 -30, 30 -20, 0 30"/>
                          <OutlinePathRenderer material="flat"/>
                      </node>)");
    Node* node = nodes()->createFromXml(document.RootElement(), "level");
    ASSERT_NE(node, nullptr);
    auto* outline = node->getComponent<OutlinePathRenderer>();
    // The sprite is on a different layer from the outline, so a face on another layer is drawn
    // between the line and the frame's end.
    SpriteRenderer* sprite = makeSprite(R"(<node name="s" layer="front" position="30 20">
                                              <SpriteRenderer size="40 20"/>
                                          </node>)");
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(sprite, nullptr);
    sprite->setTexture(texture.get());
    // The frame is driven by hand because drawFrame only updates SpriteRenderers and the outline
    // also needs its stage 512 update.
    nodes()->update();
    outline->update(UPDATE_512);
    sprite->update(UPDATE_512);
    render()->draw();
    glFinish();

    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_PIXEL(at({13.0f, 20.0f}), 255, 0, 0);
    EXPECT_PIXEL(at({47.0f, 20.0f}), 0, 0, 255);

    // Across the edge: a solid core and smoothed borders between it and the
    // background (a line drawn without smoothing has none).
    const glm::vec2 from = camera->worldToScreen(glm::vec2(-60.0f, 0.0f), true);
    const glm::vec2 to = camera->worldToScreen(glm::vec2(-50.0f, 0.0f), true);
    int brightest = 0;
    int between = 0;
    int lit = 0;
    std::string row;
    for (int x = static_cast<int>(from.x); x <= static_cast<int>(to.x); ++x) {
        // Only red is read. The line is white, so red measures its brightness, and the sprite's
        // red texel lies far to the right, outside the scan.
        const int red = TestSupport::readPixel(x, static_cast<int>(from.y))[0];
        brightest = std::max(brightest, red);
        // Values strictly between 10 and 240 are partial coverage, which smoothing produces at the
        // line's borders.
        between += red > 10 && red < 240 ? 1 : 0;
        lit += red > 10 ? 1 : 0;
        row += std::to_string(red) + " ";
    }
    EXPECT_GE(brightest, 200) << row;
    EXPECT_GE(between, 1) << row;
    EXPECT_GE(lit, 4) << "3 pixels wide, crossed at a slant: " << row;
}

} // namespace
} // namespace VRN
