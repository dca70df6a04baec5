// Textures, shaders and materials against Mesa in a real window (run under
// Xvfb): decoded pixels as uploaded, real compiles and links, and a draw.
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/Shader.h"
#include "graphics/ShaderManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/GLTestWindow.h"
#include "platform/OpenGL/RenderTarget.h"
#include "platform/OpenGL/VBO.h"
#include "support/LogCapture.h"
#include "support/WindowPixels.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <memory>
#include <string>

using namespace VRN;

namespace {

// Fixture files and the test shaders live under the test data directory; the engine's own shaders
// come from the source tree.
const std::string fixtures = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/";
const std::string shaderFolder = fixtures + "shaders/";
const std::string engineShaders = std::string(VARNEL_SOURCE_DIR) + "/data/global/shaders/";

const char* sym(const char* text) { return FixedSymbolize(text); }

// Returns the root element, or null if the text does not parse; the element belongs to document,
// which must outlive it.
TiXmlElement* parse(TiXmlDocument& document, const std::string& xml)
{
    document.Parse(xml.c_str());
    return document.RootElement();
}

class GLResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a test window, the test stops here, before any GL state is touched.
        REQUIRE_TEST_WINDOW();
        textures->shutdown();
        textures->init();
        shaders->unloadAll();
        // glGetError returns one queued error per call. The loop drains them all, so TearDown's
        // check sees only errors the test itself caused.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        // Materials are unloaded before the shaders they point to, and shaders before textures.
        materials.unloadAll();
        shaders->unloadAll();
        textures->shutdown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    Shader* loadShader(const char* name, const std::string& attributes, const std::string& folder = shaderFolder)
    {
        TiXmlDocument document;
        // The attribute text is pasted into a shader element and read like data; the record lives
        // only for this call.
        std::unique_ptr<Shader::Def> def(
            shaders->createDefFromXml(parse(document, "<shader " + attributes + "/>"), folder.c_str()));
        return shaders->load(sym(name), def.get());
    }

    TextureManager* textures = Singleton<TextureManager>::instance();
    ShaderManager* shaders = Singleton<ShaderManager>::instance();
    // Unlike the other managers, this one is a member, so each test starts with a fresh one.
    MaterialManager materials;
};

TEST_F(GLResources, APngWithAlphaUploadsPremultiplied)
{
    TiXmlDocument document;
    // Two columns and two rows cut the 2 x 2 image into four frames.
    std::unique_ptr<Texture::Def> def(textures->createDefFromXml(
        parse(document, "<texture filename='rgba2x2.png' preMultiplyAlpha='true' cols='2' rows='2'/>"),
        fixtures.c_str()));
    Texture* texture = textures->load(sym("alpha"), def.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->frames.size(), 4u);

    // Two by two RGBA pixels, 16 bytes, read back from the uploaded level 0.
    std::array<unsigned char, 16> pixels{};
    glBindTexture(GL_TEXTURE_2D, texture->glTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(format, GL_RGBA);
    // The first pixel's bytes are the values as stored after premultiplying; the third pixel,
    // bytes 8 to 11, is all zero.
    EXPECT_EQ(std::vector<int>(pixels.begin(), pixels.begin() + 4), (std::vector<int>{100, 50, 25, 128}));
    EXPECT_EQ(std::vector<int>(pixels.begin() + 8, pixels.begin() + 12), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(GLResources, AShaderPairCompilesWithThePrologueAndItsParameters)
{
    LogCapture log;
    // u_absent is declared in the record, but the program has no such active uniform, so its
    // location is -1 and no complaint is logged.
    Shader* shader = loadShader("tint", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh' u_tint='V4f' "
                                        "u_gain='f32' u_offset='V2f' u_absent='color4f'");
    ASSERT_NE(shader, nullptr) << log.text();
    EXPECT_TRUE(glIsProgram(shader->program));
    // Position and texture coordinate bind to locations 0 and 1. This pair has no colour
    // attribute, so that location is -1.
    EXPECT_EQ(shader->positionAttribute, 0);
    EXPECT_EQ(shader->texcoordAttribute, 1);
    EXPECT_EQ(shader->colorAttribute, -1);
    EXPECT_FALSE(shader->hasColorAttribute());
    EXPECT_GE(shader->modelMatrixUniform, 0);
    EXPECT_GE(shader->viewMatrixUniform, 0);
    EXPECT_GE(shader->projectionMatrixUniform, 0);
    EXPECT_GE(shader->blendColorUniform, 0);
    EXPECT_GE(shader->parameters.at(sym("u_tint"))->location, 0);
    EXPECT_GE(shader->parameters.at(sym("u_gain"))->location, 0);
    EXPECT_GE(shader->parameters.at(sym("u_offset"))->location, 0);
    EXPECT_EQ(shader->parameters.at(sym("u_absent"))->location, -1);
    EXPECT_FALSE(log.contains("does not")) << log.text();

    EXPECT_EQ(RenderTarget::getActiveAttribCount(shader->program), 2);
    bool sawTint = false;
    // The comparison is of pointers, so it matches only if getUniform hands back the fixed symbol
    // for the name.
    for (int32_t i = 0; i < RenderTarget::getActiveUniformCount(shader->program); ++i)
        sawTint = sawTint || RenderTarget::getUniform(shader->program, static_cast<uint32_t>(i)) == sym("u_tint");
    EXPECT_TRUE(sawTint);
}

TEST_F(GLResources, TheEnginesShadersBuild)
{
    const char* names[] = {"default", "textured", "vertexColor", "texturedVertexColor"};
    for (const char* name : names) {
        LogCapture log;
        const std::string files = std::string("vertexProgram='") + name + ".vsh' fragmentProgram='" + name + ".fsh'";
        Shader* shader = loadShader(name, files, engineShaders);
        ASSERT_NE(shader, nullptr) << name << ": " << log.text();
        EXPECT_EQ(shader->positionAttribute, 0) << name;
        EXPECT_GE(shader->blendColorUniform, 0) << name;
    }
    EXPECT_FALSE(shaders->getIfLoaded(sym("textured"))->hasColorAttribute());
    EXPECT_TRUE(shaders->getIfLoaded(sym("textured"))->hasTexcoordAttribute());
    EXPECT_TRUE(shaders->getIfLoaded(sym("texturedVertexColor"))->hasColorAttribute());
}

TEST_F(GLResources, CompileAndLinkErrorsAreLoggedWithTheDriversLog)
{
    // Loaded as defaultShader, this is what get answers with for a shader that failed to build.
    Shader* fallback = loadShader("defaultShader", "vertexProgram='default.vsh' fragmentProgram='default.fsh'",
                                  engineShaders);
    ASSERT_NE(fallback, nullptr);

    const struct {
        const char* attributes;
        std::string line;
    } cases[] = {
        // The prologue's version line comes first, so a file's own is a second one.
        {"vertexProgram='tint.vsh' fragmentProgram='versioned.fsh'",
         "Shader \"broken\": the fragment shader \"" + shaderFolder + "versioned.fsh\" does not compile: 0:"},
        {"vertexProgram='mismatch.vsh' fragmentProgram='mismatch.fsh'", "Link log: "},
    };
    // The first case fails to compile and is reported with the file's path; the second compiles
    // but fails to link. Both logs must carry the driver's own text.
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(loadShader("broken", c.attributes), nullptr) << c.attributes;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("error")) << "the driver's info log: " << log.text();
        EXPECT_EQ(shaders->get(sym("broken")), fallback);
    }
}

// Program and shader names share one space and Mesa never reuses them; the
// layer does, so rebuilding a shader level after level keeps its program
// name within the render key's field, and the recycled objects work.
TEST_F(GLResources, RebuiltShadersReuseTheirNames)
{
    LogCapture log;
    uint32_t firstProgram = 0;
    // One shader is built and unloaded 120 times, and each build must come back with the first
    // program name.
    for (int level = 0; level < 120; ++level) {
        Shader* shader = loadShader("cycled", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh' u_tint='V4f'");
        ASSERT_NE(shader, nullptr) << level << ": " << log.text();
        ASSERT_GE(shader->parameters.at(sym("u_tint"))->location, 0);
        if (level == 0)
            firstProgram = shader->program;
        EXPECT_EQ(shader->program, firstProgram) << level;
        shaders->unload(sym("cycled"));
    }
    // No program name may grow past the range the render key can hold.
    EXPECT_FALSE(log.contains("beyond the render key")) << log.text();
    // A recycled program links another pair as well.
    Shader* other = loadShader("other", "vertexProgram='default.vsh' fragmentProgram='default.fsh'", engineShaders);
    ASSERT_NE(other, nullptr) << log.text();
    // A different shader pair gets the same recycled name and links fresh, keeping none of the
    // earlier attributes.
    EXPECT_EQ(other->program, firstProgram);
    EXPECT_EQ(other->texcoordAttribute, -1) << "nothing of the earlier link remains";
}

// A material with additive blending and a parameter value, drawn as a
// full-view quad into a cleared framebuffer.
TEST_F(GLResources, AnAdditiveMaterialWithAParameterDraws)
{
    ASSERT_NE(loadShader("tint", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh' u_tint='V4f' u_gain='f32' "
                                 "u_offset='V2f'"),
              nullptr);
    TiXmlDocument document;
    std::unique_ptr<Material::Def> def(materials.createDefFromXml(
        parse(document, "<material shader='tint' srcBlendFactor='one' dstBlendFactor='one' u_tint='0.5 0.25 0 0' "
                        "u_gain='1' u_offset='0 0'/>")));
    Material* material = materials.load(sym("glow"), def.get());
    ASSERT_NE(material, nullptr);
    const Shader* shader = material->shader;

    // An 8 x 8 target with the viewport covering all of it, first cleared to a dark red.
    Framebuffer target(8, 8, 1, "glow.fb");
    const int32_t viewport[4] = {0, 0, 8, 8};
    target.activate(viewport);
    const float background[4] = {0.25f, 0.0f, 0.0f, 1.0f};
    target.clear(background);

    // Identity matrices leave the quad's clip-space corners at -1 and 1, so the quad fills the
    // viewport.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    RenderTarget::setShaderProgram(shader->program);
    RenderTarget::setVertexUniformMatrix4fv(shader->projectionMatrixUniform, identity);
    RenderTarget::setVertexUniformMatrix4fv(shader->viewMatrixUniform, identity);
    RenderTarget::setVertexUniformMatrix4fv(shader->modelMatrixUniform, identity);
    RenderTarget::setUniform4f(shader->blendColorUniform, white[0], white[1], white[2], white[3]);
    RenderTarget::setMaterial(material->fixedState());
    material->activateShaderParameters();

    VBO quad;
    // Four vertices of x, y, u, v. Attribute 0 reads the first two floats and attribute 1 the next
    // two, with four floats per vertex, drawn as a two-triangle strip.
    const float vertices[16] = {-1, -1, 0, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1};
    quad.activate(16, 4, vertices);
    RenderTarget::enableVertexAttrib(0);
    RenderTarget::linkOffsetAttributeLocation(&quad, 2, 4, 0, 0);
    RenderTarget::enableVertexAttrib(1);
    RenderTarget::linkOffsetAttributeLocation(&quad, 2, 4, 2, 1);
    VBO::drawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // At the centre pixel, red 0.25 plus 0.5 is 0.75, about 191 of 255; green 0.25 is about 64;
    // alpha 1 plus the tint's 0 gives 255.
    const auto pixel = TestSupport::readPixel(4, 4);
    EXPECT_NEAR(pixel[0], 191, 1) << "0.25 + 0.5";
    EXPECT_NEAR(pixel[1], 64, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);

    // Every state the draw set is undone in reverse order, so TearDown's error check and later
    // tests do not inherit the attributes, program, blending or framebuffer.
    RenderTarget::disableVertexAttrib(1);
    RenderTarget::disableVertexAttrib(0);
    RenderTarget::afterDraw();
    RenderTarget::setShaderProgram(0);
    RenderTarget::disableBlending();
    Framebuffer::activatePrimary(viewport);
}

} // namespace
