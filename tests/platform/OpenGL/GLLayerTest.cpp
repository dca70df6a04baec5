// The GL layer's own logic, with calls recorded instead of reaching OpenGL.
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/GLCheckError.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/OpenGL/RawRenderData.h"
#include "platform/OpenGL/VBO.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VRN;

namespace {

TEST(GLCheckError, LogsThePendingErrorWithTheFilesLastComponent)
{
    // The recorder takes the place of OpenGL, and pendingError sets the error that the next check
    // will read.
    GLRecorder gl;
    const struct {
        unsigned code;
        const char* text;
    } cases[] = {
        {0x0500, "GL_INVALID_ENUM, an unacceptable value has been specified for an enumerated argument"},
        {0x0501, "GL_INVALID_VALUE, a numeric argument is out of range"},
        {0x0502, "GL_INVALID_OPERATION, the specified operation is not allowed in the current state"},
        {0x0503, "GL_STACK_OVERFLOW, this command would cause a stack overflow"},
        {0x0504, "GL_STACK_UNDERFLOW, this command would cause a stack underflow"},
        {0x0505, "GL_OUT_OF_MEMORY, there is not enough memory left to execute the command"},
        {0x0506, "unknown error, no description"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        gl.pendingError = c.code;
        // The path uses mixed separators, and the base name is still taken after the last one of
        // either kind.
        EXPECT_EQ(GLCheckError("src/graphics\\win/Renderer.cpp", 12, true), c.code);
        // Each known code maps to a fixed description, and 0x0506 falls back to the unknown-error
        // text.
        EXPECT_EQ(log.text(), std::string("An internal OpenGL call failed in Renderer.cpp:12: ") + c.text + "\n");
    }
    LogCapture quiet;
    EXPECT_EQ(GLCheckError("a/b.cpp", 3), 0u);
    EXPECT_EQ(quiet.text(), "");
}

class FramebufferTest : public ::testing::Test {
protected:
    // The texture manager is restarted so each test starts from an empty manager with only its own
    // framebuffer textures.
    void SetUp() override
    {
        textures->shutdown();
        textures->init();
    }
    void TearDown() override { textures->shutdown(); }

    GLRecorder gl;
    TextureManager* textures = Singleton<TextureManager>::instance();
};

TEST_F(FramebufferTest, HasADividedPersistentTextureAndViewport)
{
    Framebuffer framebuffer(1280, 720, 2, "camera1.fb0");
    Texture* texture = framebuffer.texture();
    ASSERT_NE(texture, nullptr);
    // The framebuffer's texture is registered with the manager under the name it was given.
    EXPECT_EQ(textures->getIfLoaded(FixedSymbolize("camera1.fb0")), texture);
    EXPECT_EQ(texture->width, 640);
    EXPECT_EQ(texture->height, 360);
    EXPECT_EQ(texture->numChannels, 4);
    EXPECT_EQ(texture->frames.size(), 1u);
    EXPECT_TRUE(texture->persistent);
    const GLRecorder::Call* created = gl.last("Framebuffer::create");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->args[1], texture->glTexture) << "the texture is colour attachment 0";

    // The offsets 10 and 20 pass through unchanged, while the width and height are divided by 2.
    const int32_t viewport[4] = {10, 20, 1280, 720};
    framebuffer.activate(viewport);
    const GLRecorder::Call* activated = gl.last("Framebuffer::activate");
    EXPECT_EQ(activated->args[1], 10);
    EXPECT_EQ(activated->args[2], 20);
    EXPECT_EQ(activated->args[3], 640);
    EXPECT_EQ(activated->args[4], 360);
    Framebuffer::activatePrimary(viewport);
    EXPECT_EQ(gl.last("Framebuffer::activatePrimary")->args[2], 1280);

    // A level that requests nothing keeps it.
    textures->processRequests();
    EXPECT_EQ(textures->getIfLoaded(FixedSymbolize("camera1.fb0")), texture);
}

TEST_F(FramebufferTest, ANewSizeReplacesTheTextureOfTheSameName)
{
    Framebuffer small(640, 360, 1, "camera1.fb1");
    const uint32_t oldName = small.texture()->glTexture;
    Framebuffer same(640, 360, 1, "camera1.fb1");
    // A second framebuffer of the same name and size shares the existing texture.
    EXPECT_EQ(same.texture(), small.texture()) << "an equal size keeps the texture";

    Framebuffer large(1920, 1080, 1, "camera1.fb1");
    ASSERT_NE(large.texture(), nullptr);
    EXPECT_EQ(large.texture()->width, 1920);
    // A different size creates a new texture, and the old GL texture name is deleted.
    EXPECT_EQ(gl.last("deleteTextures")->args[0], oldName);

    Framebuffer zero(640, 360, 0, "camera1.fb2");
    EXPECT_EQ(zero.divisor(), 1u) << "a divisor of 0 is taken as 1";
    EXPECT_EQ(zero.texture()->width, 640);
}

TEST(VBO, RemembersTheUploadAndDrawsFromClientIndices)
{
    GLRecorder gl;
    {
        VBO vbo;
        const uint32_t name = vbo.glName();
        EXPECT_NE(name, 0u);
        const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // The count is the number of floats (8), and the stride is stored as given (4).
        vbo.activate(8, 4, data);
        EXPECT_EQ(vbo.count(), 8u);
        EXPECT_EQ(vbo.stride(), 4u);
        EXPECT_EQ(gl.last("VBO::activate")->values, std::vector<double>(data, data + 8)) << "the uploaded floats";
        // A count of 0 with null data records an empty upload.
        vbo.activate(0, 2, nullptr);
        EXPECT_EQ(vbo.count(), 0u);
        EXPECT_TRUE(gl.last("VBO::activate")->values.empty());
        const uint16_t indices[12] = {0, 1, 2, 3, 4, 5, 60, 61, 62, 63, 64, 65};
        // The indices are read from the client pointer given, here starting at offset 6 of the
        // array.
        VBO::drawElements(4, 6, indices + 6);
        EXPECT_EQ(gl.last("VBO::drawElements")->values, (std::vector<double>{60, 61, 62, 63, 64, 65}))
            << "the index range read from client memory";
        // Recorded calls are cleared so the count after the block covers only what the destructor
        // does.
        gl.clear();
        (void)name;
    }
    // Destroying the VBO records exactly one destroy call.
    EXPECT_EQ(gl.count("VBO::destroy"), 1u);
}

TEST(RawRenderData, RefusesToGrowPastItsCapacity)
{
    RawRenderData<float> data;
    // The capacity is the product of the two arguments, 4 x 10 = 40.
    data.allocate(4, 10);
    EXPECT_EQ(data.capacity(), 40u);
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(data.resize(40));
    EXPECT_EQ(data.room(), 0u);
    data.clear();

    LogCapture log;
    // A request past the capacity fails and clamps the size to 40.
    EXPECT_FALSE(data.resize(41));
    EXPECT_EQ(data.size(), 40u) << "clamped to the capacity";
    EXPECT_FALSE(data.resize(100));
    // Only the first request over the limit is logged; the request for 100 adds no second line.
    EXPECT_EQ(log.text(), "RawRenderData: 41 elements requested, capacity 40; the excess is dropped\n")
        << "logged once";
}

} // namespace
