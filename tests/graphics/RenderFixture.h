#pragma once
// What the drawing tests share: the GL layer recording its calls (no window),
// sized node and component pools, configuration and tasks for the cameras,
// shaders and materials made on request, and helpers to file faces. Every
// registry touched is reset afterwards.
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "core/Layer.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderInfo.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Renderer.h"
#include "graphics/Shader.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace VRN::RenderTests {

inline RenderManager* renderManager() { return Singleton<RenderManager>::instance(); }
inline NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
inline ConfigurationManager* config() { return Singleton<ConfigurationManager>::instance(); }
inline MaterialManager* materials() { return Singleton<MaterialManager>::instance(); }
inline ShaderManager* shaders() { return Singleton<ShaderManager>::instance(); }
inline TextureManager* textures() { return Singleton<TextureManager>::instance(); }

// Uniform locations every test shader reports.
enum Uniform : int32_t { ModelUniform = 10, ViewUniform = 11, ProjectionUniform = 12, ColorUniform = 13 };

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<ComponentManager>::instance()->recreatePools();
        nodes()->initScene(256);
        nodes()->setSceneState(0);
        config()->init();
        Singleton<TaskManager>::instance()->init(64);
        textures()->init();
        renderManager()->setPostProcess(false);
    }

    void TearDown() override
    {
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        renderManager()->shutdown();
        renderManager()->setBackgroundColor(glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
        renderManager()->setPostProcess(false);
        materials()->unloadAll();
        shaders()->unloadAll();
        textures()->shutdown();
        Singleton<TaskManager>::instance()->killAll();
        config()->shutdown();
        Singleton<EventManager>::instance()->clear();
        Layer::clearParallaxFactors();
        Layer::setParallaxFactors();
        ClearSymbols();
    }

    // A shader whose program reports the fixed uniforms and the chosen
    // attributes (the recorder answers the locations).
    Shader* loadShader(const char* name, bool texcoords, bool colours)
    {
        gl.locations = {{"a_position", 0},           {"u_modelMtx", ModelUniform},     {"u_viewMtx", ViewUniform},
                        {"u_projMtx", ProjectionUniform}, {"u_blendcolor", ColorUniform}};
        if (texcoords)
            gl.locations["a_texcoord"] = 1;
        if (colours)
            gl.locations["a_color"] = 2;
        const std::string folder = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/shaders/";
        Shader::Def def;
        def.vertexPath = FixedSymbolize((folder + "tint.vsh").c_str());
        def.fragmentPath = FixedSymbolize((folder + "tint.fsh").c_str());
        Shader* shader = shaders()->load(FixedSymbolize(name), &def);
        EXPECT_NE(shader, nullptr) << name;
        return shader;
    }

    Material* loadMaterial(const char* name, const char* shader)
    {
        Material::Def def;
        def.shader = FixedSymbolize(shader);
        Material* material = materials()->load(FixedSymbolize(name), &def);
        EXPECT_NE(material, nullptr) << name;
        return material;
    }

    // The sample data's set: "textured" (x, y, u, v), "flat" (x, y) and
    // "defaultEditorMaterial" (x, y, r, g, b, a); "defaultMaterial" is flat.
    void loadStandardMaterials()
    {
        loadShader("defaultShader", false, false);
        loadShader("texturedShader", true, false);
        loadShader("vertexColorShader", false, true);
        loadMaterial("defaultMaterial", "defaultShader");
        loadMaterial("flat", "defaultShader");
        loadMaterial("textured", "texturedShader");
        loadMaterial("defaultEditorMaterial", "vertexColorShader");
    }

    // An empty texture of cols x rows frames.
    Texture* loadTexture(const char* name, uint16_t cols = 1, uint16_t rows = 1)
    {
        Texture::Def def;
        def.cols = cols;
        def.rows = rows;
        def.numChannels = 4;
        def.width = 16;
        def.height = 16;
        Texture* texture = textures()->load(FixedSymbolize(name), &def);
        EXPECT_NE(texture, nullptr) << name;
        return texture;
    }

    // A camera of the render manager, made active with the others.
    Camera2D* addCamera(const char* name = "camera1")
    {
        auto* camera = new Camera2D(name);
        camera->init();
        renderManager()->registerCamera(camera);
        renderManager()->useDirectorsCam(false);
        return camera;
    }

    // A key of the material on the layer with the primitive mode (and
    // texture), its bucket registered.
    static uint64_t key(const Material* material, uint32_t layer, uint32_t mode = 5, uint32_t texture = 0)
    {
        uint64_t mask = 0;
        RenderMask::setLayer(mask, layer);
        RenderMask::setPrimitiveMode(mask, mode);
        RenderMask::setTexture(mask, texture);
        RenderMask::setMaterial(mask, material);
        renderManager()->registerMask(mask);
        return mask;
    }

    // Files a face of count zero vertices with the key.
    static bool file(uint64_t mask, uint32_t count = 4, const glm::vec4& colour = glm::vec4(1.0f))
    {
        RenderInfo info;
        info.mask = mask;
        info.blendColor = colour;
        const std::vector<float> vertices(static_cast<std::size_t>(count) * RenderMask::getVertexSize(mask), 0.0f);
        return renderManager()->registerFace(info, vertices.data(), count);
    }

    // The recorded calls of one function, in order.
    std::vector<GLRecorder::Call> calls(const char* function) const
    {
        std::vector<GLRecorder::Call> out;
        for (const GLRecorder::Call& call : gl.calls)
            if (std::string(call.function) == function)
                out.push_back(call);
        return out;
    }

    // Index of the first recorded call of the function at or after `from`,
    // or the number of calls.
    std::size_t find(const char* function, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < gl.calls.size(); ++i)
            if (std::string(gl.calls[i].function) == function)
                return i;
        return gl.calls.size();
    }

    // Builds a root node tree from XML (stages 0 to 2).
    static Node* load(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        return nodes()->createFromXml(document.RootElement(), "level");
    }

    // Reads a configuration file's elements into the configuration.
    static void configure(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        config()->parseScene(document.RootElement()->FirstChildElement(), "level");
    }

    GLRecorder gl;
};

} // namespace VRN::RenderTests
