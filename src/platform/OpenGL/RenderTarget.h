#pragma once
// The thin GL layer of the rendering core: each function is one call of the
// current GL device (GLDevice.h), and nothing outside src/platform/OpenGL/
// calls OpenGL. Enumerations and names are passed as their numeric values so
// that callers need no GL header.
#include "platform/OpenGL/GLDevice.h"

#include <cstdint>
#include <string>

namespace VRN {

class VBO;

class RenderTarget {
public:
    static void beforeDraw() {}
    static void afterDraw();
    static void beforeRenderer();
    static void afterRenderer();

    static void enableBlending();
    static void disableBlending();
    // Colour (source, destination); alpha (GL_ONE, GL_ONE).
    static void setBlending(uint32_t source, uint32_t destination);
    static void activateRTTBlending();
    // Lines are drawn smoothed and this wide, between beginLines and endLines.
    static void setLineParameters(float width);
    // Bracket the draws of lines, so that line smoothing is on for nothing
    // else (it slows every face in a software rasterizer).
    static void beginLines();
    static void endLines();
    // GL_LINES, GL_LINE_LOOP or GL_LINE_STRIP.
    static bool isLineMode(uint32_t mode) { return GLIsLineMode(mode); }
    // The fixed-function current colour.
    static void setBlendColor(const float colour[4]);
    // Texture-matrix scale, blending, line width and wrap mode of a material.
    static void setMaterial(const GLMaterialState& state);

    static void enableTexturing();
    static void disableTexturing();
    // Binds the 2-D texture and sets linear minifying and magnifying filters.
    static void setTexture(uint32_t name);
    static void bindTexture(uint32_t target, uint32_t name);
    // Level 0 of the bound texture from the image's pixels (which may be
    // null: storage only), in its format, unsigned bytes, tightly packed.
    static void texImage2D(uint32_t target, const GLImage& image);
    static void texParameteri(uint32_t target, uint32_t name, int32_t value);
    // Names are recycled (see opengl/OpenGLDevice.cpp): a deleted texture's name is
    // handed out again before a new one is asked of the driver.
    static void genTextures(int32_t count, uint32_t* names);
    static void deleteTextures(int32_t count, const uint32_t* names);

    // Create (or recycle) a shader of the kind, hand it the source strings
    // and compile it; the shader's name. Compile status: shaderCompiled.
    static uint32_t loadVertexShader(int32_t count, const char* const* sources, const int32_t* lengths);
    static uint32_t loadFragmentShader(int32_t count, const char* const* sources, const int32_t* lengths);
    // Binds "a_position", "a_texcoord" and "a_color" to attributes 0, 1 and 2,
    // attaches both shaders and links; a failed link writes "Link log: %s".
    // Returns the program in both cases.
    static uint32_t linkShaders(uint32_t vertexShader, uint32_t fragmentShader);
    // Compile and link status; on failure the driver's info log goes to *log.
    static bool shaderCompiled(uint32_t shader, std::string* log);
    static bool programLinked(uint32_t program, std::string* log);
    static void deleteShader(uint32_t shader);
    static void deleteShaderProgram(uint32_t program);
    static void setShaderProgram(uint32_t program);

    static void enableVertexAttrib(uint32_t index);
    static void disableVertexAttrib(uint32_t index);
    // Attribute index reads `size` floats every `stride` floats, from float
    // `offset` of the bound array buffer.
    static void linkOffsetAttributeLocation(const VBO* vbo, int32_t size, int32_t stride, int32_t offset,
                                            uint32_t index);
    static void unlinkAttributeLocation(uint32_t) {}
    static int32_t getAttribLocation(uint32_t program, const char* name);
    static int32_t getUniformLocation(uint32_t program, const char* name);
    static int32_t getActiveAttribCount(uint32_t program);
    static int32_t getActiveUniformCount(uint32_t program);
    // Name of the active attribute / uniform at index as a fixed symbol, or
    // null when there is none.
    static const char* getAttrib(uint32_t program, uint32_t index);
    static const char* getUniform(uint32_t program, uint32_t index);

    static void setVertexUniformMatrix4fv(int32_t location, const float* values);
    static void setVertexUniform1f(int32_t location, float x);
    static void setUniform1f(int32_t location, float x);
    static void setUniform2f(int32_t location, float x, float y);
    static void setUniform3f(int32_t location, float x, float y, float z);
    static void setUniform4f(int32_t location, float x, float y, float z, float w);
    static void setUniform1i(int32_t location, int32_t x);
    static void setUniform2i(int32_t location, int32_t x, int32_t y);
    static void setUniform3i(int32_t location, int32_t x, int32_t y, int32_t z);
    static void setUniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w);
    static void setUniform1fv(int32_t location, int32_t count, const float* values);
    static void setUniform2fv(int32_t location, int32_t count, const float* values);
    static void setUniform3fv(int32_t location, int32_t count, const float* values);
    static void setUniform4fv(int32_t location, int32_t count, const float* values);
    static void setUniform1iv(int32_t location, int32_t count, const int32_t* values);
    static void setUniform2iv(int32_t location, int32_t count, const int32_t* values);
    static void setUniform3iv(int32_t location, int32_t count, const int32_t* values);
    static void setUniform4iv(int32_t location, int32_t count, const int32_t* values);
    static void setUniformMatrix2fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix3fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix2x3fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix3x2fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix2x4fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix4x2fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix3x4fv(int32_t location, int32_t count, bool transpose, const float* values);
    static void setUniformMatrix4x3fv(int32_t location, int32_t count, bool transpose, const float* values);

    // Whether the wrap mode is one OpenGL accepts for GL_TEXTURE_WRAP_S/T.
    static bool isWrapMode(uint32_t mode) { return GLIsWrapMode(mode); }

    // Really deletes the recycled texture, shader and program names (the
    // resource managers' shutdown). Names of another context are dropped
    // unseen: the lists follow the current context.
    static void releaseRecycledNames();
    // Number of names waiting for reuse (textures, shaders and programs).
    static std::size_t recycledNameCount();
};

} // namespace VRN
