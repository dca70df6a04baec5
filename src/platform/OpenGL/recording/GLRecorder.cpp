/*
 * Records GL layer calls in place of a driver. The constructor installs the recorder as the
 * current device, and the destructor puts the previous device back, so recorders must end in
 * reverse order of creation. Each override appends a Call with a literal name and up to five
 * numbers; data reached through pointers is copied into `values`. Queries answer from public
 * fields set by tests. When locationsFromSources is on, loadShader keeps the shader text,
 * linkShaders turns it into a table of locations for each program, and attribLocation and
 * uniformLocation read that table.
 */
#include "platform/OpenGL/recording/GLRecorder.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace VRN {

// install returns the device it replaces; the destructor reinstalls it.
GLRecorder::GLRecorder()
    : m_previous(GLDevice::install(this))
{
}

GLRecorder::~GLRecorder() { GLDevice::install(m_previous); }

// dynamic_cast yields null when the installed device is not a recorder.
GLRecorder* GLRecorder::current() { return dynamic_cast<GLRecorder*>(&GLDevice::current()); }

// Names are compared by their text through string_view, not by pointer, so an equal literal from
// any translation unit matches.
std::size_t GLRecorder::count(const char* function) const
{
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [function](const Call& call) {
        return std::string_view(call.function) == function;
    }));
}

// Searches from the back, so the most recent match wins. The returned pointer points into `calls`,
// so a later push_back or clear() can invalidate it.
const GLRecorder::Call* GLRecorder::last(const char* function) const
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (std::string_view(it->function) == function)
            return &*it;
    return nullptr;
}

void GLRecorder::unbindArrayBuffer() { record("afterDraw"); }

// Logged under layer names, not GL names: enabling the scissor test is "beforeRenderer", disabling
// it is "afterRenderer".
void GLRecorder::setScissorTest(bool enabled) { record(enabled ? "beforeRenderer" : "afterRenderer"); }

void GLRecorder::setBlendingEnabled(bool enabled) { record(enabled ? "enableBlending" : "disableBlending"); }

void GLRecorder::setBlending(uint32_t source, uint32_t destination) { record("setBlending", source, destination); }

void GLRecorder::setRTTBlending() { record("activateRTTBlending"); }

void GLRecorder::setLineWidth(float width) { record("setLineParameters", width); }

void GLRecorder::setLineDrawing(bool lines) { record(lines ? "beginLines" : "endLines"); }

void GLRecorder::setCurrentColour(const float colour[4])
{
    record("setBlendColor", colour[0], colour[1], colour[2], colour[3]);
}

// Goes through this recorder's own overrides, so a material shows up as separate calls. With
// blending on, the log shows enableBlending, then activateRTTBlending or setBlending, then
// setLineParameters. With blending off, only disableBlending appears.
void GLRecorder::setMaterial(const GLMaterialState& state)
{
    record("setMaterial.textureScale", state.textureScaleX, state.textureScaleY);
    if (state.blending) {
        setBlendingEnabled(true);
        if (state.rtt)
            setRTTBlending();
        else
            setBlending(state.sourceFactor, state.destinationFactor);
        setLineWidth(state.lineWidth);
    } else {
        setBlendingEnabled(false);
    }
    // The wrap mode is logged only when GLIsWrapMode accepts it.
    if (GLIsWrapMode(state.wrapMode))
        record("setMaterial.wrapMode", state.wrapMode);
}

void GLRecorder::setTexturingEnabled(bool enabled) { record(enabled ? "enableTexturing" : "disableTexturing"); }

void GLRecorder::setTexture(uint32_t name) { record("setTexture", name); }

void GLRecorder::bindTexture(uint32_t target, uint32_t name) { record("bindTexture", target, name); }

// The target is ignored. Only whether pixels exist is logged, as 1 or 0; the pixel contents are
// not copied.
void GLRecorder::texImage2D(uint32_t, const GLImage& image)
{
    record("texImage2D", image.format, image.width, image.height, image.pixels ? 1 : 0);
}

void GLRecorder::texParameteri(uint32_t target, uint32_t name, int32_t value)
{
    record("texParameteri", target, name, value);
}

// Each name comes from the counter and gets its own record. With nextName at 1, a count of 2
// yields names 1 and 2.
void GLRecorder::genTextures(int32_t count, uint32_t* names)
{
    for (int32_t i = 0; i < count; ++i) {
        names[i] = newName();
        record("genTextures", names[i]);
    }
}

// One record per name. Names are never given back to the counter.
void GLRecorder::deleteTextures(int32_t count, const uint32_t* names)
{
    for (int32_t i = 0; i < count; ++i)
        record("deleteTextures", names[i]);
}

uint32_t GLRecorder::loadShader(uint32_t kind, int32_t count, const char* const* sources, const int32_t* lengths)
{
    const uint32_t name = newName();
    // Any kind other than this one value is logged as a fragment shader.
    record(kind == 0x8B31 ? "loadVertexShader" : "loadFragmentShader", name, count);
    // Null entries are skipped. A null `lengths` array or a negative length means the string ends
    // at its nul.
    if (locationsFromSources && sources) {
        std::string& text = m_sources[name];
        for (int32_t i = 0; i < count; ++i) {
            if (!sources[i])
                continue;
            if (lengths && lengths[i] >= 0)
                text.append(sources[i], static_cast<std::size_t>(lengths[i]));
            else
                text += sources[i];
        }
    }
    return name;
}

namespace {

// The names declared with `keyword` ("attribute", "uniform") in GLSL text,
// in order; precision qualifiers and array sizes are skipped.
void declaredNames(const std::string& source, std::string_view keyword, std::vector<std::string>& out)
{
    // Splits on whitespace, ';' and '['. The last two are also kept as tokens, but other
    // punctuation stays inside words. For example, "uniform highp mat4 u_mvp[2];" gives uniform,
    // highp, mat4, u_mvp, [, 2], ;.
    std::vector<std::string> words;
    std::string word;
    for (char c : source) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '[') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (c == ';' || c == '[')
                words.emplace_back(1, c);
        } else {
            word += c;
        }
    }
    // After the keyword, precision words are skipped and the word after the type is taken as the
    // name. A name already in `out` is not added again, so a uniform declared in both shaders gets
    // one location.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != keyword)
            continue;
        std::size_t j = i + 1;
        while (j < words.size() && (words[j] == "lowp" || words[j] == "mediump" || words[j] == "highp"))
            ++j;
        // The type, then the name.
        if (j + 1 < words.size() && words[j + 1] != ";" && words[j + 1] != "["
            && std::find(out.begin(), out.end(), words[j + 1]) == out.end())
            out.push_back(words[j + 1]);
    }
}

} // namespace

uint32_t GLRecorder::linkShaders(uint32_t vertexShader, uint32_t fragmentShader, bool& linked, std::string* log)
{
    // Programs share the same counter as every other name. `linked` follows linkSucceeds, and the
    // log is filled as programLinked does it.
    const uint32_t program = newName();
    record("linkShaders", program, vertexShader, fragmentShader);
    linked = programLinked(program, log);
    if (locationsFromSources) {
        // operator[] gives empty text for shaders loaded without sources. The "\n" keeps the last
        // vertex-shader word apart from the first fragment-shader word.
        const std::string source = m_sources[vertexShader] + "\n" + m_sources[fragmentShader];
        // The table is created even when empty, so this program never falls back to `locations`.
        std::map<std::string, int32_t>& declared = m_declared[program];
        std::vector<std::string> names;
        declaredNames(source, "attribute", names);
        // For example, the attributes a_color, a_normal and a_position map to 2, 3 and 0. An
        // attribute and a uniform with the same name share one entry, and the uniform's value
        // wins.
        int32_t next = 3;
        for (const std::string& name : names) {
            if (name == "a_position")
                declared[name] = 0;
            else if (name == "a_texcoord")
                declared[name] = 1;
            else if (name == "a_color")
                declared[name] = 2;
            else
                declared[name] = next++;
        }
        names.clear();
        declaredNames(source, "uniform", names);
        // Uniforms take 10, 11 and so on, in the order they are first declared.
        next = 10;
        for (const std::string& name : names)
            declared[name] = next++;
    }
    return program;
}

bool GLRecorder::shaderCompiled(uint32_t, std::string* log)
{
    // The shader name is ignored. On success the log is left untouched.
    if (!compileSucceeds && log)
        *log = infoLog;
    return compileSucceeds;
}

bool GLRecorder::programLinked(uint32_t, std::string* log)
{
    if (!linkSucceeds && log)
        *log = infoLog;
    return linkSucceeds;
}

void GLRecorder::deleteShader(uint32_t shader) { record("deleteShader", shader); }

void GLRecorder::deleteShaderProgram(uint32_t program) { record("deleteShaderProgram", program); }

void GLRecorder::setShaderProgram(uint32_t program) { record("setShaderProgram", program); }

void GLRecorder::setVertexAttribEnabled(uint32_t index, bool enabled)
{
    record(enabled ? "enableVertexAttrib" : "disableVertexAttrib", index);
}

void GLRecorder::vertexAttribOffset(uint32_t index, int32_t size, int32_t stride, int32_t offset)
{
    record("linkOffsetAttributeLocation", size, stride, offset, index);
}

int32_t GLRecorder::attribLocation(uint32_t program, const char* name)
{
    record("getAttribLocation", program);
    // count() is checked first so that operator[] does not insert an empty table for unknown
    // programs. A null name is looked up as "", and -1 is returned when the name is absent.
    const auto& table = m_declared.count(program) ? m_declared[program] : locations;
    auto it = table.find(name ? name : "");
    return it == table.end() ? -1 : it->second;
}

int32_t GLRecorder::uniformLocation(uint32_t program, const char* name)
{
    record("getUniformLocation", program);
    const auto& table = m_declared.count(program) ? m_declared[program] : locations;
    auto it = table.find(name ? name : "");
    return it == table.end() ? -1 : it->second;
}

int32_t GLRecorder::activeAttribCount(uint32_t program)
{
    // Both counts are always 0 and activeName always returns false, so code that lists active
    // variables finds none.
    record("getActiveAttribCount", program);
    return 0;
}

int32_t GLRecorder::activeUniformCount(uint32_t program)
{
    record("getActiveUniformCount", program);
    return 0;
}

bool GLRecorder::activeName(uint32_t program, uint32_t index, bool attribute, char*, std::size_t)
{
    record(attribute ? "getAttrib" : "getUniform", program, index);
    return false;
}

void GLRecorder::uniform(GLUniform kind, int32_t location, int32_t count, bool transpose, const void* values)
{
    const unsigned components = GLUniformComponents(kind);
    const bool integer = GLUniformIsInteger(kind);
    // A count of 0 or less reads nothing from `values`, and `first` is then 0. Integer kinds are
    // read as int32_t and widened to double.
    const std::size_t total = count > 0 ? static_cast<std::size_t>(count) * components : 0;
    std::vector<double> copied(total);
    for (std::size_t i = 0; i < total; ++i)
        copied[i] = integer ? static_cast<const int32_t*>(values)[i] : static_cast<const float*>(values)[i];
    const double first = copied.empty() ? 0.0 : copied[0];

    // The arguments as the layer function takes them; the values in full.
    Call call{GLUniformFunction(kind), {static_cast<double>(location), 0, 0, 0, 0}, {}};
    // This depends on the order of GLUniform: the kinds up to I4, plus Vertex1f, put each
    // component in args 1 to 4. Reordering the enum changes which branch a kind takes.
    if (kind <= GLUniform::I4 || kind == GLUniform::Vertex1f) {
        for (unsigned i = 0; i < components && i < copied.size(); ++i)
            call.args[1 + i] = copied[i];
    } else if (kind == GLUniform::VertexMatrix4) {
        // Reads copied[0], [5] and [12] without a size check, so this kind expects count of at
        // least 1.
        call.args[1] = copied[0];
        call.args[2] = copied[5];
        call.args[3] = copied[12];
    } else if (kind <= GLUniform::I4v) {
        call.args[1] = count;
        call.args[2] = first;
    } else {
        call.args[1] = count;
        call.args[2] = transpose;
        call.args[3] = first;
    }
    call.values = std::move(copied);
    calls.push_back(std::move(call));
}

uint32_t GLRecorder::createFramebuffer(uint32_t colourTexture, uint32_t width, uint32_t height, uint32_t& status)
{
    const uint32_t framebuffer = newName();
    record("Framebuffer::create", framebuffer, colourTexture, width, height);
    // status is always 0. The colour texture and the size are only logged.
    status = 0;
    return framebuffer;
}

void GLRecorder::deleteFramebuffer(uint32_t framebuffer) { record("Framebuffer::destroy", framebuffer); }

void GLRecorder::activateFramebuffer(uint32_t framebuffer, const int32_t viewport[4])
{
    record("Framebuffer::activate", framebuffer, viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GLRecorder::activatePrimary(const int32_t viewport[4])
{
    record("Framebuffer::activatePrimary", viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GLRecorder::clear(const float colour[4]) { record("Framebuffer::clear", colour[0], colour[1], colour[2], colour[3]); }

uint32_t GLRecorder::createBuffer()
{
    const uint32_t name = newName();
    record("VBO::create", name);
    return name;
}

void GLRecorder::deleteBuffer(uint32_t name) { record("VBO::destroy", name); }

void GLRecorder::bindBuffer(uint32_t name) { record("VBO::bind", name); }

// usage is ignored. Exactly `count` floats are copied, whatever the stride.
void GLRecorder::uploadBuffer(uint32_t name, uint32_t count, uint32_t stride, const float* data, uint32_t)
{
    record("VBO::activate", name, count, stride);
    if (data)
        calls.back().values.assign(data, data + count);
}

void GLRecorder::drawArrays(uint32_t mode, int32_t first, int32_t count) { record("VBO::drawArrays", mode, first, count); }

void GLRecorder::drawElements(uint32_t mode, int32_t count, const uint16_t* indices)
{
    record("VBO::drawElements", mode, count);
    // Indices are copied only for a positive count, widened to double.
    if (indices && count > 0)
        calls.back().values.assign(indices, indices + count);
}

unsigned GLRecorder::takeError()
{
    // Read, then cleared, so an error set in pendingError is reported once.
    const unsigned error = pendingError;
    pendingError = 0;
    return error;
}

} // namespace VRN
