/*
 * Implements every RenderTarget method by forwarding to GLDevice::current(), so the same calls
 * drive whichever device is current. Most methods are one call. linkShaders also logs a failed
 * link, and getAttrib and getUniform copy a name into a local buffer and pass it through
 * SymbolTable::fixed. The uniform setters pack their scalars into small arrays tagged with a
 * GLUniform kind. The device keeps all state, including recycled names and line-smoothing flags,
 * so the order of calls here is the order the device sees.
 */
#include "platform/OpenGL/RenderTarget.h"

#include "platform/text/SymbolTable.h"
#include "platform/Logger.h"

namespace VRN {

namespace {

// Looked up on each call, so a change of current device is seen by the next call.
GLDevice& gl() { return GLDevice::current(); }

// A false from the device, as for an index past the active count, gives null; otherwise the name
// is returned through SymbolTable::fixed, never the local buffer itself.
const char* activeName(uint32_t program, uint32_t index, bool attribute)
{
    char buffer[200] = {};
    if (!gl().activeName(program, index, attribute, buffer, sizeof buffer))
        return nullptr;
    return SymbolTable::fixed(buffer);
}

// OpenGLDevice::loadShader compares the kind with the vertex value only; any other value takes a
// recycled fragment-shader name.
constexpr uint32_t VertexShader = 0x8B31;   // GL_VERTEX_SHADER
constexpr uint32_t FragmentShader = 0x8B30; // GL_FRAGMENT_SHADER

} // namespace

// Leaves no array buffer bound, so the next vertexAttribOffset needs a VBO bound again first.
void RenderTarget::afterDraw() { gl().unbindArrayBuffer(); }
// The scissor test is on only between beforeRenderer and afterRenderer; with the OpenGL device the
// box is the viewport last given to a framebuffer activation.
void RenderTarget::beforeRenderer() { gl().setScissorTest(true); }
void RenderTarget::afterRenderer() { gl().setScissorTest(false); }
void RenderTarget::enableBlending() { gl().setBlendingEnabled(true); }
void RenderTarget::disableBlending() { gl().setBlendingEnabled(false); }
void RenderTarget::setBlending(uint32_t source, uint32_t destination) { gl().setBlending(source, destination); }
void RenderTarget::activateRTTBlending() { gl().setRTTBlending(); }
void RenderTarget::setLineParameters(float width) { gl().setLineWidth(width); }
// With the OpenGL device, smoothing follows these calls only after setLineParameters or a blended
// material has set a width.
void RenderTarget::beginLines() { gl().setLineDrawing(true); }
void RenderTarget::endLines() { gl().setLineDrawing(false); }
// Sets the fixed-function current colour, not a blend constant.
void RenderTarget::setBlendColor(const float colour[4]) { gl().setCurrentColour(colour); }
// With the OpenGL device this also switches GL_BLEND and sets the wrap of whatever texture is
// bound to GL_TEXTURE_2D, so bind the material's texture first.
void RenderTarget::setMaterial(const GLMaterialState& state) { gl().setMaterial(state); }

void RenderTarget::enableTexturing() { gl().setTexturingEnabled(true); }
void RenderTarget::disableTexturing() { gl().setTexturingEnabled(false); }
// Unlike bindTexture, it also resets both filters to linear on every call, overriding filters set
// earlier with texParameteri.
void RenderTarget::setTexture(uint32_t name) { gl().setTexture(name); }
void RenderTarget::bindTexture(uint32_t target, uint32_t name) { gl().bindTexture(target, name); }
void RenderTarget::texImage2D(uint32_t target, const GLImage& image) { gl().texImage2D(target, image); }
void RenderTarget::texParameteri(uint32_t target, uint32_t name, int32_t value)
{
    gl().texParameteri(target, name, value);
}
// The null device instead cycles names through 1 to 1023.
void RenderTarget::genTextures(int32_t count, uint32_t* names) { gl().genTextures(count, names); }
void RenderTarget::deleteTextures(int32_t count, const uint32_t* names) { gl().deleteTextures(count, names); }

// Compile status is not checked here; ask shaderCompiled before using the shader.
uint32_t RenderTarget::loadVertexShader(int32_t count, const char* const* sources, const int32_t* lengths)
{
    return gl().loadShader(VertexShader, count, sources, lengths);
}

uint32_t RenderTarget::loadFragmentShader(int32_t count, const char* const* sources, const int32_t* lengths)
{
    return gl().loadShader(FragmentShader, count, sources, lengths);
}

uint32_t RenderTarget::linkShaders(uint32_t vertexShader, uint32_t fragmentShader)
{
    bool linked = false;
    std::string log;
    const uint32_t program = gl().linkShaders(vertexShader, fragmentShader, linked, &log);
    // The device fills log only on failure, and only then is it printed; the program is returned
    // either way and the caller decides what to do with it.
    if (!linked)
        VRN_LOG(Error, "Link log: %s", log.c_str());
    return program;
}

bool RenderTarget::shaderCompiled(uint32_t shader, std::string* log) { return gl().shaderCompiled(shader, log); }
bool RenderTarget::programLinked(uint32_t program, std::string* log) { return gl().programLinked(program, log); }
void RenderTarget::deleteShader(uint32_t shader) { gl().deleteShader(shader); }
void RenderTarget::deleteShaderProgram(uint32_t program) { gl().deleteShaderProgram(program); }
void RenderTarget::setShaderProgram(uint32_t program) { gl().setShaderProgram(program); }
void RenderTarget::releaseRecycledNames() { gl().releaseRecycledNames(); }
std::size_t RenderTarget::recycledNameCount() { return gl().recycledNameCount(); }

void RenderTarget::enableVertexAttrib(uint32_t index) { gl().setVertexAttribEnabled(index, true); }
void RenderTarget::disableVertexAttrib(uint32_t index) { gl().setVertexAttribEnabled(index, false); }

// The VBO argument is unused: the attribute reads the array buffer bound at this moment.
void RenderTarget::linkOffsetAttributeLocation(const VBO*, int32_t size, int32_t stride, int32_t offset,
                                               uint32_t index)
{
    gl().vertexAttribOffset(index, size, stride, offset);
}

int32_t RenderTarget::getAttribLocation(uint32_t program, const char* name) { return gl().attribLocation(program, name); }
int32_t RenderTarget::getUniformLocation(uint32_t program, const char* name)
{
    return gl().uniformLocation(program, name);
}
int32_t RenderTarget::getActiveAttribCount(uint32_t program) { return gl().activeAttribCount(program); }
int32_t RenderTarget::getActiveUniformCount(uint32_t program) { return gl().activeUniformCount(program); }
const char* RenderTarget::getAttrib(uint32_t program, uint32_t index) { return activeName(program, index, true); }
const char* RenderTarget::getUniform(uint32_t program, uint32_t index) { return activeName(program, index, false); }

// ---- Uniforms ---------------------------------------------------------------

void RenderTarget::setVertexUniformMatrix4fv(int32_t location, const float* values)
{
    // One matrix, never transposed; the OpenGL device issues the same call as setUniformMatrix4fv.
    gl().uniform(GLUniform::VertexMatrix4, location, 1, false, values);
}

void RenderTarget::setVertexUniform1f(int32_t location, float x) { gl().uniform(GLUniform::Vertex1f, location, 1, false, &x); }

void RenderTarget::setUniform1f(int32_t location, float x) { gl().uniform(GLUniform::F1, location, 1, false, &x); }

// Scalars are packed into a local array because the device takes one values pointer; for these
// kinds the count of 1 and the transpose flag are ignored.
void RenderTarget::setUniform2f(int32_t location, float x, float y)
{
    const float v[] = {x, y};
    gl().uniform(GLUniform::F2, location, 1, false, v);
}

void RenderTarget::setUniform3f(int32_t location, float x, float y, float z)
{
    const float v[] = {x, y, z};
    gl().uniform(GLUniform::F3, location, 1, false, v);
}

void RenderTarget::setUniform4f(int32_t location, float x, float y, float z, float w)
{
    const float v[] = {x, y, z, w};
    gl().uniform(GLUniform::F4, location, 1, false, v);
}

void RenderTarget::setUniform1i(int32_t location, int32_t x) { gl().uniform(GLUniform::I1, location, 1, false, &x); }

void RenderTarget::setUniform2i(int32_t location, int32_t x, int32_t y)
{
    const int32_t v[] = {x, y};
    gl().uniform(GLUniform::I2, location, 1, false, v);
}

void RenderTarget::setUniform3i(int32_t location, int32_t x, int32_t y, int32_t z)
{
    const int32_t v[] = {x, y, z};
    gl().uniform(GLUniform::I3, location, 1, false, v);
}

void RenderTarget::setUniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w)
{
    const int32_t v[] = {x, y, z, w};
    gl().uniform(GLUniform::I4, location, 1, false, v);
}

// count is in array elements, not scalars: setUniform3fv with count 2 reads 6 floats, and
// setUniformMatrix4fv with count 2 reads 32.
#define VRN_UNIFORM_ARRAY(function, kind, Type)                                      \
    void RenderTarget::function(int32_t location, int32_t count, const Type* values) \
    {                                                                                \
        gl().uniform(GLUniform::kind, location, count, false, values);               \
    }
VRN_UNIFORM_ARRAY(setUniform1fv, F1v, float)
VRN_UNIFORM_ARRAY(setUniform2fv, F2v, float)
VRN_UNIFORM_ARRAY(setUniform3fv, F3v, float)
VRN_UNIFORM_ARRAY(setUniform4fv, F4v, float)
VRN_UNIFORM_ARRAY(setUniform1iv, I1v, int32_t)
VRN_UNIFORM_ARRAY(setUniform2iv, I2v, int32_t)
VRN_UNIFORM_ARRAY(setUniform3iv, I3v, int32_t)
VRN_UNIFORM_ARRAY(setUniform4iv, I4v, int32_t)
#undef VRN_UNIFORM_ARRAY

#define VRN_UNIFORM_MATRIX(function, kind)                                                            \
    void RenderTarget::function(int32_t location, int32_t count, bool transpose, const float* values) \
    {                                                                                                 \
        gl().uniform(GLUniform::kind, location, count, transpose, values);                            \
    }
VRN_UNIFORM_MATRIX(setUniformMatrix2fv, Matrix2)
VRN_UNIFORM_MATRIX(setUniformMatrix3fv, Matrix3)
VRN_UNIFORM_MATRIX(setUniformMatrix4fv, Matrix4)
VRN_UNIFORM_MATRIX(setUniformMatrix2x3fv, Matrix2x3)
VRN_UNIFORM_MATRIX(setUniformMatrix3x2fv, Matrix3x2)
VRN_UNIFORM_MATRIX(setUniformMatrix2x4fv, Matrix2x4)
VRN_UNIFORM_MATRIX(setUniformMatrix4x2fv, Matrix4x2)
VRN_UNIFORM_MATRIX(setUniformMatrix3x4fv, Matrix3x4)
VRN_UNIFORM_MATRIX(setUniformMatrix4x3fv, Matrix4x3)
#undef VRN_UNIFORM_MATRIX

} // namespace VRN
