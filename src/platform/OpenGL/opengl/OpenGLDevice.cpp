/*
 * Implements the GL device on OpenGL in the context SFML has made active, with one GL call or a
 * short sequence per method. Texture, shader and program names are not deleted on request: the
 * delete methods strip or detach the object and put its name in per-context lists. genTextures,
 * loadShader and linkShaders take the lowest listed name before asking the driver, until
 * releaseRecycledNames deletes the listed names for real. setLineWidth and setLineDrawing share
 * the line-smoothing state. Every method needs a current context, and the recycled lists are reset
 * whenever the active context id changes.
 */
#include "platform/OpenGL/opengl/OpenGLDevice.h"

#include <SFML/Window/Context.hpp>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace VRN {

namespace {

// Mesa hands out texture, shader and program names upward and never gives a
// deleted name back, while the render key holds texture names only up to
// 1023 and program names up to 255. So deleted names are kept here and handed
// out again, lowest first: the names in use then stay below the number of
// objects alive at once. The lists belong to one context; another context
// current means they are stale and are dropped (the names stay with their
// share group).
struct RecycledNames {
    uint64_t context = 0;
    // Each list is sorted downward, so the lowest name is at the back.
    std::vector<GLuint> textures;
    // Shaders keep their type, so vertex and fragment names wait in separate lists and loadShader
    // takes from the one matching its kind.
    std::vector<GLuint> vertexShaders;
    std::vector<GLuint> fragmentShaders;
    std::vector<GLuint> programs;

    void clear()
    {
        textures.clear();
        vertexShaders.clear();
        fragmentShaders.clear();
        programs.clear();
    }
};

// Every access compares the active context id; on a change the lists are emptied without GL calls,
// so switching to another context and back also loses the first context's names.
RecycledNames& recycled()
{
    static RecycledNames names;
    const uint64_t context = sf::Context::getActiveContextId();
    if (context != names.context) {
        names.clear();
        names.context = context;
    }
    return names;
}

void putBack(std::vector<GLuint>& list, GLuint name)
{
    // In a list sorted downward, std::greater makes lower_bound find the first name not above the
    // new one: with {9, 5, 2}, 4 goes before 2, while 5 is found and not added again, so a
    // repeated delete cannot hand one name out twice.
    auto at = std::lower_bound(list.begin(), list.end(), name, std::greater<GLuint>());
    if (at == list.end() || *at != name)
        list.insert(at, name);
}

GLuint takeLowest(std::vector<GLuint>& list)
{
    if (list.empty())
        return 0;
    GLuint name = list.back();
    list.pop_back();
    return name;
}

// The reported length counts the terminator; one byte more is allocated and only the written
// characters are kept, with trailing line breaks cut, so a log ending in a newline prints on one
// line.
std::string readInfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::vector<GLchar> text(static_cast<std::size_t>(length) + 1, '\0');
    GLsizei written = 0;
    if (program)
        glGetProgramInfoLog(object, length + 1, &written, text.data());
    else
        glGetShaderInfoLog(object, length + 1, &written, text.data());
    std::string log(text.data(), static_cast<std::size_t>(std::max(written, 0)));
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    return log;
}

void setEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void OpenGLDevice::unbindArrayBuffer() { glBindBuffer(GL_ARRAY_BUFFER, 0); }

void OpenGLDevice::setScissorTest(bool enabled) { setEnabled(GL_SCISSOR_TEST, enabled); }

void OpenGLDevice::setBlendingEnabled(bool enabled) { setEnabled(GL_BLEND, enabled); }

// Alpha is summed: a source alpha of 0.5 over a destination alpha of 0.5 leaves 1.0.
void OpenGLDevice::setBlending(uint32_t source, uint32_t destination)
{
    glBlendFuncSeparate(source, destination, GL_ONE, GL_ONE);
}

// Colour becomes src*src + dst*(1 - src) and alpha becomes destination alpha times source alpha;
// for example, a source colour of 0.5 over a destination of 1.0 gives 0.25 + 0.5 = 0.75.
void OpenGLDevice::setRTTBlending() { glBlendFuncSeparate(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_SRC_ALPHA); }

// Marks smoothing as wanted; it is switched on now only inside a beginLines/endLines bracket,
// otherwise at the next beginLines.
void OpenGLDevice::setLineWidth(float width)
{
    glLineWidth(width);
    m_smoothLines = true;
    if (m_drawingLines)
        glEnable(GL_LINE_SMOOTH);
}

void OpenGLDevice::setLineDrawing(bool lines)
{
    m_drawingLines = lines;
    if (m_smoothLines)
        setEnabled(GL_LINE_SMOOTH, lines);
}

void OpenGLDevice::setCurrentColour(const float colour[4]) { glColor4fv(colour); }

void OpenGLDevice::setMaterial(const GLMaterialState& state)
{
    // The texture matrix is replaced by the scale, not multiplied, and the matrix mode is left at
    // GL_MODELVIEW whatever it was before.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(state.textureScaleX, state.textureScaleY, 1.0f);
    glMatrixMode(GL_MODELVIEW);

    // The line width, and with it the wish for smoothing, is set only for blended materials; an
    // unblended one keeps the previous width.
    if (state.blending) {
        glEnable(GL_BLEND);
        if (state.rtt)
            setRTTBlending();
        else
            setBlending(state.sourceFactor, state.destinationFactor);
        setLineWidth(state.lineWidth);
    } else {
        glDisable(GL_BLEND);
    }

    // A value that is no wrap mode (data is checked when read; code may still
    // set one) would only raise GL_INVALID_ENUM: the texture keeps its wrap.
    if (GLIsWrapMode(state.wrapMode)) {
        // These apply to the texture bound to GL_TEXTURE_2D at the time of the call.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(state.wrapMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(state.wrapMode));
    }
}

void OpenGLDevice::setTexturingEnabled(bool enabled) { setEnabled(GL_TEXTURE_2D, enabled); }

// The filters are set on every bind, so filters set earlier on this texture with texParameteri do
// not survive setTexture.
void OpenGLDevice::setTexture(uint32_t name)
{
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void OpenGLDevice::bindTexture(uint32_t target, uint32_t name) { glBindTexture(target, name); }

void OpenGLDevice::texImage2D(uint32_t target, const GLImage& image)
{
    // Decoded rows are tightly packed; the default alignment of 4 would
    // shear 1- and 3-channel images whose row length is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The format doubles as the unsized internal format. The alignment of 1 stays set for later
    // uploads; for example, an RGB image 5 pixels wide has 15-byte rows, which an alignment of 4
    // would read as 16.
    glTexImage2D(target, 0, static_cast<GLint>(image.format), image.width, image.height, 0, image.format,
                 GL_UNSIGNED_BYTE, image.pixels);
}

void OpenGLDevice::texParameteri(uint32_t target, uint32_t name, int32_t value)
{
    glTexParameteri(target, name, value);
}

// A recycled name is the same texture object, so its old parameters such as filters and wrap
// remain until set again; only its level-0 storage was dropped.
void OpenGLDevice::genTextures(int32_t count, uint32_t* names)
{
    RecycledNames& recycledNames = recycled();
    for (int32_t i = 0; i < count; ++i) {
        names[i] = takeLowest(recycledNames.textures);
        if (!names[i])
            glGenTextures(1, &names[i]);
    }
}

void OpenGLDevice::deleteTextures(int32_t count, const uint32_t* names)
{
    RecycledNames& recycledNames = recycled();
    // As with a real deletion, the binding changes only when it was the
    // deleted texture's.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (int32_t i = 0; i < count; ++i) {
        if (names[i] == 0)
            continue;
        // Drop the storage now; the name waits for the next texture.
        glBindTexture(GL_TEXTURE_2D, names[i]);
        // A 0 x 0 image releases level 0's storage while the object and its name live on.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (static_cast<GLuint>(bound) == names[i])
            bound = 0;
        putBack(recycledNames.textures, names[i]);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

uint32_t OpenGLDevice::loadShader(uint32_t kind, int32_t count, const char* const* sources, const int32_t* lengths)
{
    RecycledNames& names = recycled();
    GLuint shader = takeLowest(kind == GL_VERTEX_SHADER ? names.vertexShaders : names.fragmentShaders);
    if (!shader)
        shader = glCreateShader(kind);
    // The new sources replace whatever a recycled shader held; compile status is left to
    // shaderCompiled.
    glShaderSource(shader, count, sources, lengths);
    glCompileShader(shader);
    return shader;
}

uint32_t OpenGLDevice::linkShaders(uint32_t vertexShader, uint32_t fragmentShader, bool& linked, std::string* log)
{
    GLuint program = takeLowest(recycled().programs);
    if (!program)
        program = glCreateProgram();
    // Attribute bindings take effect only at link time, so they must precede glLinkProgram.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texcoord");
    glBindAttribLocation(program, 2, "a_color");
    // A recycled program had its shaders detached by deleteShaderProgram, so only these two are
    // linked.
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    linked = programLinked(program, log);
    return program;
}

bool OpenGLDevice::shaderCompiled(uint32_t shader, std::string* log)
{
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    // The info log is read only on failure and only when a destination is given.
    if (log)
        *log = readInfoLog(shader, false);
    return false;
}

bool OpenGLDevice::programLinked(uint32_t program, std::string* log)
{
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    if (log)
        *log = readInfoLog(program, true);
    return false;
}

void OpenGLDevice::deleteShader(uint32_t shader)
{
    if (shader == 0 || !glIsShader(shader))
        return;
    GLint kind = 0;
    // The shader's own type decides the list, so the next loadShader of that kind gets the name
    // back.
    glGetShaderiv(shader, GL_SHADER_TYPE, &kind);
    RecycledNames& names = recycled();
    putBack(kind == GL_VERTEX_SHADER ? names.vertexShaders : names.fragmentShaders, shader);
}

void OpenGLDevice::deleteShaderProgram(uint32_t program)
{
    if (program == 0 || !glIsProgram(program))
        return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // A program in use is unbound first, so nothing keeps drawing with a name that is waiting in
    // the list.
    if (static_cast<GLuint>(current) == program)
        glUseProgram(0);
    // Up to eight attached shaders are read and detached; linkShaders attaches two, so programs
    // made there are fully emptied.
    GLuint attached[8] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 8, &count, attached);
    for (GLsizei i = 0; i < count; ++i)
        glDetachShader(program, attached[i]);
    putBack(recycled().programs, program);
}

void OpenGLDevice::setShaderProgram(uint32_t program) { glUseProgram(program); }

void OpenGLDevice::releaseRecycledNames()
{
    RecycledNames& names = recycled();
    if (names.context != 0) {
        if (!names.textures.empty())
            glDeleteTextures(static_cast<GLsizei>(names.textures.size()), names.textures.data());
        for (GLuint shader : names.vertexShaders)
            glDeleteShader(shader);
        for (GLuint shader : names.fragmentShaders)
            glDeleteShader(shader);
        for (GLuint program : names.programs)
            glDeleteProgram(program);
    }
    names.clear();
}

std::size_t OpenGLDevice::recycledNameCount()
{
    RecycledNames& names = recycled();
    return names.textures.size() + names.vertexShaders.size() + names.fragmentShaders.size() + names.programs.size();
}

void OpenGLDevice::setVertexAttribEnabled(uint32_t index, bool enabled)
{
    if (enabled)
        glEnableVertexAttribArray(index);
    else
        glDisableVertexAttribArray(index);
}

void OpenGLDevice::vertexAttribOffset(uint32_t index, int32_t size, int32_t stride, int32_t offset)
{
    // Floats become bytes: size 2, stride 8 and offset 3 give a 32-byte stride starting at byte 12
    // of the bound array buffer, which is what the pointer argument means while a buffer is bound.
    const std::size_t byteOffset = static_cast<std::size_t>(offset) * sizeof(float);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(byteOffset));
}

int32_t OpenGLDevice::attribLocation(uint32_t program, const char* name)
{
    return name ? glGetAttribLocation(program, name) : -1;
}

int32_t OpenGLDevice::uniformLocation(uint32_t program, const char* name)
{
    return name ? glGetUniformLocation(program, name) : -1;
}

int32_t OpenGLDevice::activeAttribCount(uint32_t program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    return count;
}

int32_t OpenGLDevice::activeUniformCount(uint32_t program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    return count;
}

bool OpenGLDevice::activeName(uint32_t program, uint32_t index, bool attribute, char* buffer, std::size_t size)
{
    const GLint count = attribute ? activeAttribCount(program) : activeUniformCount(program);
    // An index at or past the active count, or a zero-sized buffer, gives false before any GL
    // call; a negative count counts as 0.
    if (size == 0 || index >= static_cast<uint32_t>(std::max(count, 0)))
        return false;
    // Zeroing first leaves the buffer terminated even if the driver writes nothing; the length,
    // size and type outputs are not used.
    std::memset(buffer, 0, size);
    GLsizei length = 0;
    GLint elements = 0;
    GLenum type = 0;
    if (attribute)
        glGetActiveAttrib(program, index, static_cast<GLsizei>(size), &length, &elements, &type, buffer);
    else
        glGetActiveUniform(program, index, static_cast<GLsizei>(size), &length, &elements, &type, buffer);
    return true;
}

void OpenGLDevice::uniform(GLUniform kind, int32_t location, int32_t count, bool transpose, const void* values)
{
    const auto* f = static_cast<const GLfloat*>(values);
    const auto* i = static_cast<const GLint*>(values);
    const GLboolean t = transpose ? GL_TRUE : GL_FALSE;
    // values is read as floats or ints according to kind; scalar kinds read one to four values and
    // ignore count and transpose, and Vertex1f and VertexMatrix4 share the calls of F1 and
    // Matrix4.
    switch (kind) {
    case GLUniform::F1:
    case GLUniform::Vertex1f: glUniform1f(location, f[0]); break;
    case GLUniform::F2: glUniform2f(location, f[0], f[1]); break;
    case GLUniform::F3: glUniform3f(location, f[0], f[1], f[2]); break;
    case GLUniform::F4: glUniform4f(location, f[0], f[1], f[2], f[3]); break;
    case GLUniform::I1: glUniform1i(location, i[0]); break;
    case GLUniform::I2: glUniform2i(location, i[0], i[1]); break;
    case GLUniform::I3: glUniform3i(location, i[0], i[1], i[2]); break;
    case GLUniform::I4: glUniform4i(location, i[0], i[1], i[2], i[3]); break;
    case GLUniform::F1v: glUniform1fv(location, count, f); break;
    case GLUniform::F2v: glUniform2fv(location, count, f); break;
    case GLUniform::F3v: glUniform3fv(location, count, f); break;
    case GLUniform::F4v: glUniform4fv(location, count, f); break;
    case GLUniform::I1v: glUniform1iv(location, count, i); break;
    case GLUniform::I2v: glUniform2iv(location, count, i); break;
    case GLUniform::I3v: glUniform3iv(location, count, i); break;
    case GLUniform::I4v: glUniform4iv(location, count, i); break;
    case GLUniform::Matrix2: glUniformMatrix2fv(location, count, t, f); break;
    case GLUniform::Matrix3: glUniformMatrix3fv(location, count, t, f); break;
    case GLUniform::Matrix4:
    case GLUniform::VertexMatrix4: glUniformMatrix4fv(location, count, t, f); break;
    case GLUniform::Matrix2x3: glUniformMatrix2x3fv(location, count, t, f); break;
    case GLUniform::Matrix3x2: glUniformMatrix3x2fv(location, count, t, f); break;
    case GLUniform::Matrix2x4: glUniformMatrix2x4fv(location, count, t, f); break;
    case GLUniform::Matrix4x2: glUniformMatrix4x2fv(location, count, t, f); break;
    case GLUniform::Matrix3x4: glUniformMatrix3x4fv(location, count, t, f); break;
    case GLUniform::Matrix4x3: glUniformMatrix4x3fv(location, count, t, f); break;
    }
}

// The width and height are not used; the framebuffer binding is back at 0 on return, and status is
// 0 when the framebuffer is complete, otherwise the GL status value.
uint32_t OpenGLDevice::createFramebuffer(uint32_t colourTexture, uint32_t, uint32_t, uint32_t& status)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
    const GLenum result = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    status = result == GL_FRAMEBUFFER_COMPLETE ? 0 : result;
    return framebuffer;
}

void OpenGLDevice::deleteFramebuffer(uint32_t framebuffer)
{
    // Binding 0 first means the window's framebuffer is bound afterwards, whatever was bound
    // before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLuint name = framebuffer;
    glDeleteFramebuffers(1, &name);
}

void OpenGLDevice::activateFramebuffer(uint32_t framebuffer, const int32_t viewport[4])
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Viewport and scissor box get the same rectangle; the scissor applies only while
    // beforeRenderer has enabled the test.
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void OpenGLDevice::activatePrimary(const int32_t viewport[4]) { activateFramebuffer(0, viewport); }

void OpenGLDevice::clear(const float colour[4])
{
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    // glClear honours the scissor test, so between beforeRenderer and afterRenderer only the box
    // is cleared.
    glClear(GL_COLOR_BUFFER_BIT);
}

uint32_t OpenGLDevice::createBuffer()
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    return buffer;
}

void OpenGLDevice::deleteBuffer(uint32_t name)
{
    if (name != 0)
        glDeleteBuffers(1, &name);
}

void OpenGLDevice::bindBuffer(uint32_t name) { glBindBuffer(GL_ARRAY_BUFFER, name); }

void OpenGLDevice::uploadBuffer(uint32_t name, uint32_t count, uint32_t, const float* data, uint32_t usage)
{
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // Orphaning first lets the driver hand out fresh storage instead of
    // waiting for draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, usage);
    if (count != 0)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(float)), data, usage);
}

void OpenGLDevice::drawArrays(uint32_t mode, int32_t first, int32_t count) { glDrawArrays(mode, first, count); }

void OpenGLDevice::drawElements(uint32_t mode, int32_t count, const uint16_t* indices)
{
    // With no element array buffer bound, and none is bound in this file, the pointer addresses
    // client memory.
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

// GL may hold several error flags, and each call returns and clears only one.
unsigned OpenGLDevice::takeError() { return glGetError(); }

} // namespace VRN
