#include "platform/OpenGL/RenderTarget.h"

#include "core/Symbols.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "platform/Logger.h"
#include "platform/OpenGL/GLRecorder.h"
#include "platform/OpenGL/VBO.h"

#include <SFML/Window/Context.hpp>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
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

uint32_t loadShader(GLenum kind, const char* recordName, int32_t count, const char* const* sources,
                    const int32_t* lengths)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        uint32_t name = gl->newName();
        gl->record(recordName, name, count);
        return name;
    }
    RecycledNames& names = recycled();
    GLuint shader = takeLowest(kind == GL_VERTEX_SHADER ? names.vertexShaders : names.fragmentShaders);
    if (!shader)
        shader = glCreateShader(kind);
    glShaderSource(shader, count, sources, lengths);
    glCompileShader(shader);
    return shader;
}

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

const char* activeName(uint32_t program, uint32_t index, bool attribute)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record(attribute ? "getAttrib" : "getUniform", program, index);
        return nullptr;
    }
    GLint count = 0;
    glGetProgramiv(program, attribute ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
    if (index >= static_cast<uint32_t>(std::max(count, 0)))
        return nullptr;
    char buffer[200] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    if (attribute)
        glGetActiveAttrib(program, index, sizeof buffer, &length, &size, &type, buffer);
    else
        glGetActiveUniform(program, index, sizeof buffer, &length, &size, &type, buffer);
    return FixedSymbolize(buffer);
}

} // namespace

void RenderTarget::afterDraw()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("afterDraw");
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void RenderTarget::beforeRenderer()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("beforeRenderer");
    glEnable(GL_SCISSOR_TEST);
}

void RenderTarget::afterRenderer()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("afterRenderer");
    glDisable(GL_SCISSOR_TEST);
}

void RenderTarget::enableBlending()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("enableBlending");
    glEnable(GL_BLEND);
}

void RenderTarget::disableBlending()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("disableBlending");
    glDisable(GL_BLEND);
}

void RenderTarget::setBlending(uint32_t source, uint32_t destination)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setBlending", source, destination);
    glBlendFuncSeparate(source, destination, GL_ONE, GL_ONE);
}

void RenderTarget::activateRTTBlending()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("activateRTTBlending");
    glBlendFuncSeparate(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_SRC_ALPHA);
}

void RenderTarget::setLineParameters(float width)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setLineParameters", width);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(width);
}

void RenderTarget::setBlendColor(const float colour[4])
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setBlendColor", colour[0], colour[1], colour[2], colour[3]);
    glColor4fv(colour);
}

bool RenderTarget::isWrapMode(uint32_t mode)
{
    switch (mode) {
    case GL_CLAMP:
    case GL_CLAMP_TO_EDGE:
    case GL_REPEAT:
    case GL_MIRRORED_REPEAT:
    case GL_CLAMP_TO_BORDER: return true;
    default: return false;
    }
}

void RenderTarget::setMaterial(const Material& material)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record("setMaterial.textureScale", material.textureScale.x, material.textureScale.y);
        if (material.enableBlending) {
            gl->record("enableBlending");
            if (material.rtt)
                gl->record("activateRTTBlending");
            else
                gl->record("setBlending", material.srcBlendFactor, material.dstBlendFactor);
            gl->record("setLineParameters", material.lineWidth);
        } else {
            gl->record("disableBlending");
        }
        if (isWrapMode(material.wrapMode))
            gl->record("setMaterial.wrapMode", material.wrapMode);
        return;
    }

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(material.textureScale.x, material.textureScale.y, 1.0f);
    glMatrixMode(GL_MODELVIEW);

    if (material.enableBlending) {
        glEnable(GL_BLEND);
        if (material.rtt)
            glBlendFuncSeparate(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_SRC_ALPHA);
        else
            glBlendFuncSeparate(material.srcBlendFactor, material.dstBlendFactor, GL_ONE, GL_ONE);
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(material.lineWidth);
    } else {
        glDisable(GL_BLEND);
    }

    // A value that is no wrap mode (data is checked when read; code may still
    // set one) would only raise GL_INVALID_ENUM: the texture keeps its wrap.
    if (isWrapMode(material.wrapMode)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(material.wrapMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(material.wrapMode));
    }
}

void RenderTarget::enableTexturing()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("enableTexturing");
    glEnable(GL_TEXTURE_2D);
}

void RenderTarget::disableTexturing()
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("disableTexturing");
    glDisable(GL_TEXTURE_2D);
}

void RenderTarget::setTexture(uint32_t name)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setTexture", name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void RenderTarget::bindTexture(uint32_t target, uint32_t name)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("bindTexture", target, name);
    glBindTexture(target, name);
}

void RenderTarget::texImage2D(uint32_t target, const Texture& texture)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("texImage2D", texture.glFormat, texture.width, texture.height, texture.pixels ? 1 : 0);
    // Decoded rows are tightly packed; the default alignment of 4 would
    // shear 1- and 3-channel images whose row length is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, static_cast<GLint>(texture.glFormat), texture.width, texture.height, 0,
                 texture.glFormat, GL_UNSIGNED_BYTE, texture.pixels);
}

void RenderTarget::texParameteri(uint32_t target, uint32_t name, int32_t value)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("texParameteri", target, name, value);
    glTexParameteri(target, name, value);
}

void RenderTarget::genTextures(int32_t count, uint32_t* names)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        for (int32_t i = 0; i < count; ++i) {
            names[i] = gl->newName();
            gl->record("genTextures", names[i]);
        }
        return;
    }
    RecycledNames& recycledNames = recycled();
    for (int32_t i = 0; i < count; ++i) {
        names[i] = takeLowest(recycledNames.textures);
        if (!names[i])
            glGenTextures(1, &names[i]);
    }
}

void RenderTarget::deleteTextures(int32_t count, const uint32_t* names)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        for (int32_t i = 0; i < count; ++i)
            gl->record("deleteTextures", names[i]);
        return;
    }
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (static_cast<GLuint>(bound) == names[i])
            bound = 0;
        putBack(recycledNames.textures, names[i]);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

uint32_t RenderTarget::loadVertexShader(int32_t count, const char* const* sources, const int32_t* lengths)
{
    return loadShader(GL_VERTEX_SHADER, "loadVertexShader", count, sources, lengths);
}

uint32_t RenderTarget::loadFragmentShader(int32_t count, const char* const* sources, const int32_t* lengths)
{
    return loadShader(GL_FRAGMENT_SHADER, "loadFragmentShader", count, sources, lengths);
}

uint32_t RenderTarget::linkShaders(uint32_t vertexShader, uint32_t fragmentShader)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        uint32_t program = gl->newName();
        gl->record("linkShaders", program, vertexShader, fragmentShader);
        if (!gl->linkSucceeds)
            logger.logFormat("Link log: %s", gl->infoLog.c_str());
        return program;
    }
    GLuint program = takeLowest(recycled().programs);
    if (!program)
        program = glCreateProgram();
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texcoord");
    glBindAttribLocation(program, 2, "a_color");
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        logger.logFormat("Link log: %s", readInfoLog(program, true).c_str());
    return program;
}

bool RenderTarget::shaderCompiled(uint32_t shader, std::string* log)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        if (!gl->compileSucceeds && log)
            *log = gl->infoLog;
        return gl->compileSucceeds;
    }
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    if (log)
        *log = readInfoLog(shader, false);
    return false;
}

bool RenderTarget::programLinked(uint32_t program, std::string* log)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        if (!gl->linkSucceeds && log)
            *log = gl->infoLog;
        return gl->linkSucceeds;
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    if (log)
        *log = readInfoLog(program, true);
    return false;
}

void RenderTarget::deleteShader(uint32_t shader)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("deleteShader", shader);
    if (shader == 0 || !glIsShader(shader))
        return;
    GLint kind = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &kind);
    RecycledNames& names = recycled();
    putBack(kind == GL_VERTEX_SHADER ? names.vertexShaders : names.fragmentShaders, shader);
}

void RenderTarget::deleteShaderProgram(uint32_t program)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("deleteShaderProgram", program);
    if (program == 0 || !glIsProgram(program))
        return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == program)
        glUseProgram(0);
    GLuint attached[8] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 8, &count, attached);
    for (GLsizei i = 0; i < count; ++i)
        glDetachShader(program, attached[i]);
    putBack(recycled().programs, program);
}

void RenderTarget::setShaderProgram(uint32_t program)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setShaderProgram", program);
    glUseProgram(program);
}

void RenderTarget::releaseRecycledNames()
{
    if (GLRecorder::current())
        return;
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

std::size_t RenderTarget::recycledNameCount()
{
    if (GLRecorder::current())
        return 0;
    RecycledNames& names = recycled();
    return names.textures.size() + names.vertexShaders.size() + names.fragmentShaders.size() + names.programs.size();
}

void RenderTarget::enableVertexAttrib(uint32_t index)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("enableVertexAttrib", index);
    glEnableVertexAttribArray(index);
}

void RenderTarget::disableVertexAttrib(uint32_t index)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("disableVertexAttrib", index);
    glDisableVertexAttribArray(index);
}

void RenderTarget::linkOffsetAttributeLocation(const VBO*, int32_t size, int32_t stride, int32_t offset,
                                               uint32_t index)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("linkOffsetAttributeLocation", size, stride, offset, index);
    const std::size_t byteOffset = static_cast<std::size_t>(offset) * sizeof(float);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(byteOffset));
}

int32_t RenderTarget::getAttribLocation(uint32_t program, const char* name)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record("getAttribLocation", program);
        auto it = gl->locations.find(name ? name : "");
        return it == gl->locations.end() ? -1 : it->second;
    }
    return name ? glGetAttribLocation(program, name) : -1;
}

int32_t RenderTarget::getUniformLocation(uint32_t program, const char* name)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record("getUniformLocation", program);
        auto it = gl->locations.find(name ? name : "");
        return it == gl->locations.end() ? -1 : it->second;
    }
    return name ? glGetUniformLocation(program, name) : -1;
}

int32_t RenderTarget::getActiveAttribCount(uint32_t program)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record("getActiveAttribCount", program);
        return 0;
    }
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    return count;
}

int32_t RenderTarget::getActiveUniformCount(uint32_t program)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record("getActiveUniformCount", program);
        return 0;
    }
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    return count;
}

const char* RenderTarget::getAttrib(uint32_t program, uint32_t index) { return activeName(program, index, true); }

const char* RenderTarget::getUniform(uint32_t program, uint32_t index) { return activeName(program, index, false); }

// ---- Uniforms ---------------------------------------------------------------

void RenderTarget::setVertexUniformMatrix4fv(int32_t location, const float* values)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setVertexUniformMatrix4fv", location, values[0], values[5], values[12]);
    glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

void RenderTarget::setVertexUniform1f(int32_t location, float x)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setVertexUniform1f", location, x);
    glUniform1f(location, x);
}

void RenderTarget::setUniform1f(int32_t location, float x)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform1f", location, x);
    glUniform1f(location, x);
}

void RenderTarget::setUniform2f(int32_t location, float x, float y)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform2f", location, x, y);
    glUniform2f(location, x, y);
}

void RenderTarget::setUniform3f(int32_t location, float x, float y, float z)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform3f", location, x, y, z);
    glUniform3f(location, x, y, z);
}

void RenderTarget::setUniform4f(int32_t location, float x, float y, float z, float w)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform4f", location, x, y, z, w);
    glUniform4f(location, x, y, z, w);
}

void RenderTarget::setUniform1i(int32_t location, int32_t x)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform1i", location, x);
    glUniform1i(location, x);
}

void RenderTarget::setUniform2i(int32_t location, int32_t x, int32_t y)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform2i", location, x, y);
    glUniform2i(location, x, y);
}

void RenderTarget::setUniform3i(int32_t location, int32_t x, int32_t y, int32_t z)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform3i", location, x, y, z);
    glUniform3i(location, x, y, z);
}

void RenderTarget::setUniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("setUniform4i", location, x, y, z, w);
    glUniform4i(location, x, y, z, w);
}

#define VRN_UNIFORM_ARRAY(function, glFunction, Type)                                         \
    void RenderTarget::function(int32_t location, int32_t count, const Type* values)          \
    {                                                                                         \
        if (GLRecorder* gl = GLRecorder::current())                                           \
            return gl->record(#function, location, count, count > 0 ? values[0] : 0);         \
        glFunction(location, count, values);                                                  \
    }
VRN_UNIFORM_ARRAY(setUniform1fv, glUniform1fv, float)
VRN_UNIFORM_ARRAY(setUniform2fv, glUniform2fv, float)
VRN_UNIFORM_ARRAY(setUniform3fv, glUniform3fv, float)
VRN_UNIFORM_ARRAY(setUniform4fv, glUniform4fv, float)
VRN_UNIFORM_ARRAY(setUniform1iv, glUniform1iv, int32_t)
VRN_UNIFORM_ARRAY(setUniform2iv, glUniform2iv, int32_t)
VRN_UNIFORM_ARRAY(setUniform3iv, glUniform3iv, int32_t)
VRN_UNIFORM_ARRAY(setUniform4iv, glUniform4iv, int32_t)
#undef VRN_UNIFORM_ARRAY

#define VRN_UNIFORM_MATRIX(function, glFunction)                                                        \
    void RenderTarget::function(int32_t location, int32_t count, bool transpose, const float* values)  \
    {                                                                                                   \
        if (GLRecorder* gl = GLRecorder::current())                                                     \
            return gl->record(#function, location, count, transpose, count > 0 ? values[0] : 0);       \
        glFunction(location, count, transpose ? GL_TRUE : GL_FALSE, values);                            \
    }
VRN_UNIFORM_MATRIX(setUniformMatrix2fv, glUniformMatrix2fv)
VRN_UNIFORM_MATRIX(setUniformMatrix3fv, glUniformMatrix3fv)
VRN_UNIFORM_MATRIX(setUniformMatrix4fv, glUniformMatrix4fv)
VRN_UNIFORM_MATRIX(setUniformMatrix2x3fv, glUniformMatrix2x3fv)
VRN_UNIFORM_MATRIX(setUniformMatrix3x2fv, glUniformMatrix3x2fv)
VRN_UNIFORM_MATRIX(setUniformMatrix2x4fv, glUniformMatrix2x4fv)
VRN_UNIFORM_MATRIX(setUniformMatrix4x2fv, glUniformMatrix4x2fv)
VRN_UNIFORM_MATRIX(setUniformMatrix3x4fv, glUniformMatrix3x4fv)
VRN_UNIFORM_MATRIX(setUniformMatrix4x3fv, glUniformMatrix4x3fv)
#undef VRN_UNIFORM_MATRIX

} // namespace VRN
