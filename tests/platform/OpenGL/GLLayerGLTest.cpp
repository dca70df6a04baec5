// The GL layer against Mesa in a real window (run under Xvfb).
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/GLCheckError.h"
#include "platform/OpenGL/RenderTarget.h"
#include "platform/OpenGL/VBO.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/WindowPixels.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>

using namespace VRN;

namespace {

// Fixture images are read from under the folder given by the build macro VARNEL_TEST_DATA_DIR.
const std::string imageFixtures = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/";

class GLLayer : public ::testing::Test {
protected:
    // The texture manager is restarted so each test begins afresh. GL errors left by earlier calls
    // are then drained, so that the check in TearDown sees only this test's errors.
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        textures->shutdown();
        textures->init();
        // Each glGetError call returns and clears one pending error, so the loop runs until none
        // are left.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        textures->shutdown();
        // Any GL error raised during the test and not consumed by it makes the test fail here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Reads up to four integers of one GL state value; states that hold a single value use element
    // 0.
    static std::array<GLint, 4> integers(GLenum name)
    {
        std::array<GLint, 4> values{};
        glGetIntegerv(name, values.data());
        return values;
    }

    TextureManager* textures = Singleton<TextureManager>::instance();
};

TEST_F(GLLayer, AFramebufferRendersIntoItsDividedTexture)
{
    // A divisor of 2 turns 1280x720 into a 640x360 texture.
    Framebuffer framebuffer(1280, 720, 2, "camera1.fb0");
    ASSERT_NE(framebuffer.texture(), nullptr);
    ASSERT_NE(framebuffer.glName(), 0u);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, framebuffer.texture()->glTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);

    const int32_t viewport[4] = {0, 0, 1280, 720};
    // The viewport and the scissor box take the divided size, not the size passed in.
    framebuffer.activate(viewport);
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING)[0], static_cast<GLint>(framebuffer.glName()));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 640, 360}));
    EXPECT_EQ(integers(GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 640, 360}));
    const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    framebuffer.clear(colour);
    // The clear colour's green of 0.5 becomes 128, with one step allowed either way for rounding.
    const auto pixel = TestSupport::readPixel(639, 359);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 255);

    // The primary framebuffer is name 0 and gets the viewport undivided.
    Framebuffer::activatePrimary(viewport);
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING)[0], 0);
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 1280, 720}));
}

TEST_F(GLLayer, AVertexBufferHoldsTheLastUpload)
{
    VBO vbo(VBO::StreamDraw);
    const float data[6] = {1, 2, 3, 4, 5, 6};
    GLint size = -1;
    // Six floats of 4 bytes each give 24 bytes of storage; the stride of 2 does not change that
    // size.
    vbo.activate(6, 2, data);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 24);
    vbo.activate(0, 2, data);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 0) << "count 0 leaves empty storage";
    // afterDraw leaves no array buffer bound.
    RenderTarget::afterDraw();
    EXPECT_EQ(integers(GL_ARRAY_BUFFER_BINDING)[0], 0);
}

TEST_F(GLLayer, CheckErrorReportsWhatTheDriverRaised)
{
    LogCapture log;
    // With no pending error, the check returns 0 and logs nothing.
    EXPECT_EQ(GLCheckError("/deep/folder/Renderer.cpp", 12), 0u);
    EXPECT_EQ(log.text(), "");
    glEnd(); // outside glBegin: GL_INVALID_OPERATION
    EXPECT_EQ(GLCheckError("/deep/folder/Renderer.cpp", 12), 0x0502u);
    // The logged text names only the last component of the file path, followed by the line number.
    EXPECT_TRUE(log.contains("An internal OpenGL call failed in Renderer.cpp:12: GL_INVALID_OPERATION, the "
                             "specified operation is not allowed in the current state"))
        << log.text();
}

TEST_F(GLLayer, MaterialStateReachesOpenGL)
{
    GLMaterialState material;
    material.blending = true;
    material.sourceFactor = GL_ONE;
    material.destinationFactor = GL_ONE;
    material.lineWidth = 3.0f;
    material.textureScaleX = 2.0f;
    material.textureScaleY = 0.5f;
    material.wrapMode = GL_REPEAT;
    GLuint texture = 0;
    // The texture set here is the bound one whose wrap mode the later queries read.
    RenderTarget::genTextures(1, &texture);
    RenderTarget::setTexture(texture);

    RenderTarget::setMaterial(material);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The width is the material's; smoothing waits for lines to be drawn.
    float width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH)) << "faces are drawn without line smoothing";
    RenderTarget::beginLines();
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    RenderTarget::endLines();
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(integers(GL_BLEND_SRC_RGB)[0], GL_ONE);
    EXPECT_EQ(integers(GL_BLEND_DST_RGB)[0], GL_ONE);
    EXPECT_EQ(integers(GL_BLEND_SRC_ALPHA)[0], GL_ONE);
    EXPECT_EQ(integers(GL_BLEND_DST_ALPHA)[0], GL_ONE);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    float matrix[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // The texture scale appears on the diagonal of the texture matrix, in elements 0 and 5.
    EXPECT_EQ(matrix[0], 2.0f);
    EXPECT_EQ(matrix[5], 0.5f);
    // setMaterial leaves the matrix mode back on modelview after changing the texture matrix.
    EXPECT_EQ(integers(GL_MATRIX_MODE)[0], GL_MODELVIEW);

    // A material applied between line draws gives them its width at once.
    material.lineWidth = 2.0f;
    RenderTarget::beginLines();
    RenderTarget::setMaterial(material);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    RenderTarget::endLines();

    // With rtt set, the material's own blend factors are replaced by fixed ones.
    material.rtt = true;
    RenderTarget::setMaterial(material);
    EXPECT_EQ(integers(GL_BLEND_SRC_RGB)[0], GL_SRC_COLOR);
    EXPECT_EQ(integers(GL_BLEND_DST_RGB)[0], GL_ONE_MINUS_SRC_COLOR);
    EXPECT_EQ(integers(GL_BLEND_SRC_ALPHA)[0], GL_ZERO);
    EXPECT_EQ(integers(GL_BLEND_DST_ALPHA)[0], GL_SRC_ALPHA);

    // A value that is no wrap mode leaves the texture's wrap and raises nothing.
    material.blending = false;
    material.wrapMode = 0;
    RenderTarget::setMaterial(material);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Line smoothing and width stay as the last blending material left them.
    RenderTarget::beginLines();
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    RenderTarget::endLines();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);

    // The texture matrix is reset to identity so that later tests do not inherit the scale.
    RenderTarget::bindTexture(GL_TEXTURE_2D, 0);
    RenderTarget::deleteTextures(1, &texture);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(GLLayer, OddRowLengthsUploadUnsheared)
{
    Texture::Def def;
    def.filename = FixedSymbolize((imageFixtures + "rgb3x2.png").c_str());
    Texture* texture = textures->load(FixedSymbolize("rgb3x2"), &def);
    ASSERT_NE(texture, nullptr);
    std::array<unsigned char, 18> pixels{};
    glBindTexture(GL_TEXTURE_2D, texture->glTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // A row of 3 RGB pixels is 9 bytes, which is not a multiple of 4. Pack alignment 1 reads the
    // rows back tightly, so all 18 bytes compare in order with no padding.
    EXPECT_EQ(pixels, (std::array<unsigned char, 18>{200, 100, 50, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

// Mesa hands out names upward and never gives a deleted one back; the layer
// recycles them, so texture names stay within the render key's field.
TEST_F(GLLayer, DeletedTextureNamesAreReused)
{
    GLuint first = 0, second = 0;
    glGenTextures(1, &first);
    glBindTexture(GL_TEXTURE_2D, first);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &first);
    glGenTextures(1, &second);
    glDeleteTextures(1, &second);
    // This line only prints what the driver did; the test does not depend on it.
    std::cout << "[ info     ] the driver's own name after deleting " << first << ": " << second
              << (second == first ? " (reused)" : " (not reused)") << std::endl;

    Texture::Def def;
    def.filename = FixedSymbolize((imageFixtures + "rgba2x2.png").c_str());
    const char* name = FixedSymbolize("cycled");
    LogCapture log;
    uint32_t highest = 0;
    // This runs 1100 load and unload cycles with only one texture alive at a time.
    for (int level = 0; level < 1100; ++level) {
        Texture* texture = textures->load(name, &def);
        ASSERT_NE(texture, nullptr);
        highest = std::max(highest, texture->glTexture);
        textures->unload(name);
    }
    // Because names are reused, the highest name stays within two of the name the driver handed
    // out last.
    EXPECT_LT(highest, second + 3) << "one texture alive at a time needs one name";
    EXPECT_FALSE(log.contains("beyond the render key")) << log.text();

    // An unloaded texture's storage goes at once; only the name waits.
    Texture* last = textures->load(name, &def);
    const GLuint lastName = last->glTexture;
    textures->unload(name);
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, lastName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A width of 0 shows that the name no longer has any image storage.
    EXPECT_EQ(width, 0);
}

} // namespace
