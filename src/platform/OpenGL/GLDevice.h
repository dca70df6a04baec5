#pragma once
// The calls the renderer, framebuffers, buffers, textures and shaders make of
// the graphics driver, as one interface. The OpenGL backend (opengl/) talks to
// the driver; the recording backend (recording/) keeps every call with its
// payload for tests. One device is current: the engine installs the OpenGL
// one at start, a test installs a recorder. Everything is plain state, so the
// layer needs nothing of the graphics modules.
#include <cstdint>
#include <string>

namespace VRN {

// What a material asks of the fixed state before its faces are drawn.
struct GLMaterialState {
    float textureScaleX = 1.0f;
    float textureScaleY = 1.0f;
    bool blending = false;
    // Render-to-texture blending in place of the two factors.
    bool rtt = false;
    uint32_t sourceFactor = 0;
    uint32_t destinationFactor = 0;
    float lineWidth = 1.0f;
    // A value that is no wrap mode leaves the texture's wrap alone.
    uint32_t wrapMode = 0;
};

// A tightly packed image of unsigned bytes; null pixels ask for storage only.
struct GLImage {
    int32_t width = 0;
    int32_t height = 0;
    // Internal format and format both.
    uint32_t format = 0;
    const uint8_t* pixels = nullptr;
};

// The uniform uploads: scalars of 1 to 4 values, arrays, matrices.
enum class GLUniform : uint8_t {
    F1, F2, F3, F4, I1, I2, I3, I4,
    F1v, F2v, F3v, F4v, I1v, I2v, I3v, I4v,
    Matrix2, Matrix3, Matrix4, Matrix2x3, Matrix3x2, Matrix2x4, Matrix4x2, Matrix3x4, Matrix4x3,
    // The renderer's per-face matrix and value (one 4x4 matrix, one float).
    VertexMatrix4, Vertex1f,
};

// GL_CLAMP, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_BORDER:
// the wrap modes OpenGL accepts for GL_TEXTURE_WRAP_S/T.
constexpr bool GLIsWrapMode(uint32_t mode)
{
    return mode == 0x2900 || mode == 0x812F || mode == 0x2901 || mode == 0x8370 || mode == 0x812D;
}

// GL_LINES, GL_LINE_LOOP, GL_LINE_STRIP: the primitive modes that draw lines.
constexpr bool GLIsLineMode(uint32_t mode) { return mode >= 0x0001 && mode <= 0x0003; }

// Values one element of the uniform holds; whether they are integers.
unsigned GLUniformComponents(GLUniform kind);
bool GLUniformIsInteger(GLUniform kind);
// "setUniform4fv" and so on: the layer function that uploads the kind.
const char* GLUniformFunction(GLUniform kind);

class GLDevice {
public:
    virtual ~GLDevice() = default;

    // The current device: the installed one, else the OpenGL backend.
    static GLDevice& current() { return s_current ? *s_current : openGL(); }
    // Makes the device current (null: the OpenGL backend); returns the one
    // it replaces.
    static GLDevice* install(GLDevice* device);
    static GLDevice& openGL();

    // ---- Fixed state ----
    virtual void unbindArrayBuffer() = 0;
    virtual void setScissorTest(bool enabled) = 0;
    virtual void setBlendingEnabled(bool enabled) = 0;
    // Colour (source, destination); alpha (GL_ONE, GL_ONE).
    virtual void setBlending(uint32_t source, uint32_t destination) = 0;
    virtual void setRTTBlending() = 0;
    // Lines are drawn smoothed and this wide from now on (the driver's line
    // smoothing is on only between the brackets of setLineDrawing).
    virtual void setLineWidth(float width) = 0;
    // Brackets draws of lines. Line smoothing changes no face, yet a software
    // rasterizer draws every face more slowly while it is on: it is on only
    // between these brackets, and only once a line width has been set.
    virtual void setLineDrawing(bool lines) = 0;
    virtual void setCurrentColour(const float colour[4]) = 0;
    virtual void setMaterial(const GLMaterialState& state) = 0;

    // ---- Textures ----
    virtual void setTexturingEnabled(bool enabled) = 0;
    // Binds the 2-D texture with linear filters.
    virtual void setTexture(uint32_t name) = 0;
    virtual void bindTexture(uint32_t target, uint32_t name) = 0;
    virtual void texImage2D(uint32_t target, const GLImage& image) = 0;
    virtual void texParameteri(uint32_t target, uint32_t name, int32_t value) = 0;
    virtual void genTextures(int32_t count, uint32_t* names) = 0;
    virtual void deleteTextures(int32_t count, const uint32_t* names) = 0;

    // ---- Shaders ----
    // Kind: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    virtual uint32_t loadShader(uint32_t kind, int32_t count, const char* const* sources, const int32_t* lengths) = 0;
    // Binds the three standard attributes, attaches and links; a failed link
    // leaves its info log in *log.
    virtual uint32_t linkShaders(uint32_t vertexShader, uint32_t fragmentShader, bool& linked, std::string* log) = 0;
    virtual bool shaderCompiled(uint32_t shader, std::string* log) = 0;
    virtual bool programLinked(uint32_t program, std::string* log) = 0;
    virtual void deleteShader(uint32_t shader) = 0;
    virtual void deleteShaderProgram(uint32_t program) = 0;
    virtual void setShaderProgram(uint32_t program) = 0;
    virtual void releaseRecycledNames() = 0;
    virtual std::size_t recycledNameCount() = 0;

    // ---- Attributes and uniforms ----
    virtual void setVertexAttribEnabled(uint32_t index, bool enabled) = 0;
    virtual void vertexAttribOffset(uint32_t index, int32_t size, int32_t stride, int32_t offset) = 0;
    virtual int32_t attribLocation(uint32_t program, const char* name) = 0;
    virtual int32_t uniformLocation(uint32_t program, const char* name) = 0;
    virtual int32_t activeAttribCount(uint32_t program) = 0;
    virtual int32_t activeUniformCount(uint32_t program) = 0;
    // The name of the active attribute or uniform at index into the buffer;
    // false when there is none.
    virtual bool activeName(uint32_t program, uint32_t index, bool attribute, char* buffer, std::size_t size) = 0;
    // `count` elements of the kind (matrices: count matrices) from values,
    // floats or 32-bit integers as the kind says.
    virtual void uniform(GLUniform kind, int32_t location, int32_t count, bool transpose, const void* values) = 0;

    // ---- Framebuffers ----
    // A framebuffer object with the texture as colour attachment 0; status
    // is 0 when it is complete, else the driver's status.
    virtual uint32_t createFramebuffer(uint32_t colourTexture, uint32_t width, uint32_t height, uint32_t& status) = 0;
    virtual void deleteFramebuffer(uint32_t framebuffer) = 0;
    // Binds it; viewport and scissor box (x, y, width, height).
    virtual void activateFramebuffer(uint32_t framebuffer, const int32_t viewport[4]) = 0;
    virtual void activatePrimary(const int32_t viewport[4]) = 0;
    virtual void clear(const float colour[4]) = 0;

    // ---- Buffers and draws ----
    virtual uint32_t createBuffer() = 0;
    virtual void deleteBuffer(uint32_t name) = 0;
    virtual void bindBuffer(uint32_t name) = 0;
    // Binds, orphans and, when count is not 0, uploads count floats.
    virtual void uploadBuffer(uint32_t name, uint32_t count, uint32_t stride, const float* data, uint32_t usage) = 0;
    virtual void drawArrays(uint32_t mode, int32_t first, int32_t count) = 0;
    // Unsigned 16-bit indices read from client memory.
    virtual void drawElements(uint32_t mode, int32_t count, const uint16_t* indices) = 0;

    // The pending error (0 for none), cleared.
    virtual unsigned takeError() = 0;

private:
    static GLDevice* s_current;
};

} // namespace VRN
