/*
 * Builds a GL program from a vertex and a fragment source file, then records the locations of the
 * fixed attribute and uniform names that draws use. It also keeps named, typed parameters whose
 * values can be parsed from and written to text and uploaded as uniforms. createParameter picks
 * the Parameter<T> for a PropertyType, addParameter files one under a symbolized name with its
 * uniform location, and the destructor deletes the parameters and GL objects held. Parameters
 * added before a successful load get location -1.
 */
#include "graphics/Shader.h"

#include "core/Symbols.h"
#include "graphics/RenderMask.h"
#include "platform/system/File.h"
#include "utils/DataLimits.h"
#include "platform/Logger.h"
#include "platform/OpenGL/RenderTarget.h"
#include "utils/StringUtils.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace VRN {

namespace {
// Lets log lines print null names and paths.
const char* printable(const char* text) { return text ? text : "(null)"; }

// Logs a compile failure with the driver's info log; true when compiled.
bool checkCompiled(const char* shaderName, uint32_t shader, const char* kind, const char* path)
{
    std::string log;
    // shaderCompiled fills the driver's log. Nothing is logged on success.
    if (RenderTarget::shaderCompiled(shader, &log))
        return true;
    VRN_LOG(Error, "Shader \"%s\": the %s shader \"%s\" does not compile: %s", printable(shaderName), kind,
                     printable(path), log.c_str());
    return false;
}
} // namespace

// ---- Parameters --------------------------------------------------------------

namespace {

template <typename T>
void readText(T& value, const char* text)
{
    // Scalars and vectors are parsed blank-separated through StringUtils::to.
    StringUtils::to(&value, text, ' ');
}

// The lists are comma-separated and replace the whole list.
template <typename T>
void readText(std::vector<T>& value, const char* text)
{
    // Parsing into a local leaves value untouched until StringUtils::to returns.
    std::vector<T> parsed;
    StringUtils::to(&parsed, text, ',');
    value = std::move(parsed);
}

// Sixteen blank-separated numbers, column after column; missing numbers keep
// their components.
void readText(glm::mat4& value, const char* text)
{
    // Components are in glm's column-major order.
    float* components = glm::value_ptr(value);
    const char* cursor = text;
    for (int i = 0; i < 16; ++i) {
        char* end = nullptr;
        // strtof skips leading blanks. For example, "2 3 x" sets components 0 and 1 and stops at
        // "x".
        const float number = std::strtof(cursor, &end);
        if (end == cursor)
            break;
        components[i] = number;
        cursor = end;
    }
}

template <typename T>
char* writeText(char* buffer, const T& value)
{
    // Writes at most TextSize characters and returns what StringUtils::from returns.
    return StringUtils::from(buffer, &value, Shader::ParameterBase::TextSize);
}

// A 4 by 4 matrix has no text form within 64 characters: the buffer stays.
char* writeText(char* buffer, const glm::mat4&) { return buffer; }

} // namespace

template <typename T>
void Shader::Parameter<T>::setString(const char* text)
{
    // Null text is parsed as an empty string.
    readText(value, text ? text : "");
}

template <typename T>
char* Shader::Parameter<T>::getString(char* buffer) const
{
    return writeText(buffer, value);
}

// The Parameter<T> member definitions above exist only for these ten types, the ones
// createParameter builds.
template class Shader::Parameter<bool>;
template class Shader::Parameter<int32_t>;
template class Shader::Parameter<float>;
template class Shader::Parameter<glm::vec2>;
template class Shader::Parameter<glm::vec3>;
template class Shader::Parameter<glm::vec4>;
template class Shader::Parameter<glm::mat3>;
template class Shader::Parameter<glm::mat4>;
template class Shader::Parameter<std::vector<glm::vec2>>;
template class Shader::Parameter<std::vector<float>>;

// Booleans go up as integer uniforms, 1 or 0.
void Shader::setParameter(int32_t location, bool value) { RenderTarget::setUniform1i(location, value ? 1 : 0); }
void Shader::setParameter(int32_t location, int32_t value) { RenderTarget::setUniform1i(location, value); }
void Shader::setParameter(int32_t location, float value) { RenderTarget::setUniform1f(location, value); }
void Shader::setParameter(int32_t location, const glm::vec2& value)
{
    RenderTarget::setUniform2f(location, value.x, value.y);
}
void Shader::setParameter(int32_t location, const glm::vec3& value)
{
    RenderTarget::setUniform3f(location, value.x, value.y, value.z);
}
void Shader::setParameter(int32_t location, const glm::vec4& value)
{
    RenderTarget::setUniform4f(location, value.x, value.y, value.z, value.w);
}
void Shader::setParameter(int32_t location, const glm::mat3& value)
{
    RenderTarget::setUniformMatrix3fv(location, 1, false, glm::value_ptr(value));
}
void Shader::setParameter(int32_t location, const glm::mat4& value)
{
    RenderTarget::setUniformMatrix4fv(location, 1, false, glm::value_ptr(value));
}
void Shader::setParameter(int32_t location, const std::vector<float>& value)
{
    // The count is the element count, so an empty list uploads a count of 0.
    RenderTarget::setUniform1fv(location, static_cast<int32_t>(value.size()), value.data());
}
void Shader::setParameter(int32_t location, const std::vector<glm::vec2>& value)
{
    // Empty lists pass a null pointer with count 0 instead of indexing element 0.
    RenderTarget::setUniform2fv(location, static_cast<int32_t>(value.size()),
                                value.empty() ? nullptr : glm::value_ptr(value[0]));
}
void Shader::setParameter(int32_t location, const std::vector<glm::vec4>& value)
{
    RenderTarget::setUniform4fv(location, static_cast<int32_t>(value.size()),
                                value.empty() ? nullptr : glm::value_ptr(value[0]));
}

Shader::ParameterBase* Shader::createParameter(PropertyType type)
{
    // Vector types default to ones, scalars to zero and identity matrices to identity, and each
    // array to a single element. V4f and color4f share the vec4 class. Any other type returns
    // null, which addParameter logs and skips.
    switch (type) {
    case PropertyType::boolType: return new Parameter<bool>(type, false);
    case PropertyType::i32: return new Parameter<int32_t>(type, 0);
    case PropertyType::f32: return new Parameter<float>(type, 0.0f);
    case PropertyType::V2f: return new Parameter<glm::vec2>(type, glm::vec2(1.0f));
    case PropertyType::V3f: return new Parameter<glm::vec3>(type, glm::vec3(1.0f));
    case PropertyType::V4f:
    case PropertyType::color4f: return new Parameter<glm::vec4>(type, glm::vec4(1.0f));
    case PropertyType::M33f: return new Parameter<glm::mat3>(type, glm::mat3(1.0f));
    case PropertyType::M44f: return new Parameter<glm::mat4>(type, glm::mat4(1.0f));
    case PropertyType::V2fArray:
        return new Parameter<std::vector<glm::vec2>>(type, std::vector<glm::vec2>{glm::vec2(0.0f)});
    case PropertyType::f32Array: return new Parameter<std::vector<float>>(type, std::vector<float>{1.0f});
    default: return nullptr;
    }
}

// ---- Shader -----------------------------------------------------------------

Shader::~Shader()
{
    // The shader owns its parameters and deletes each one here.
    for (auto& entry : parameters)
        delete entry.second;
    parameters.clear();
    // Each GL object is deleted only when its handle is nonzero.
    if (program)
        RenderTarget::deleteShaderProgram(program);
    if (fragmentShader)
        RenderTarget::deleteShader(fragmentShader);
    if (vertexShader)
        RenderTarget::deleteShader(vertexShader);
}

// The third path is unnamed and ignored.
bool Shader::loadFromFile(const char* vertexPath, const char* fragmentPath, const char*)
{
    std::unique_ptr<char[]> vertexText;
    std::unique_ptr<char[]> fragmentText;
    int vertexSize = 0;
    int fragmentSize = 0;
    // Both paths are checked before returning, so a failure of each is logged.
    bool readable = true;
    // Oversized sources are logged by the check, and then as unreadable.
    if (!vertexPath || !DataLimits::fileWithin(vertexPath, DataLimits::shaderFileBytes, "Shader")
        || !File::load(vertexPath, vertexText, vertexSize)) {
        VRN_LOG(Error, "Shader \"%s\": cannot read the vertex source \"%s\"", printable(name),
                         printable(vertexPath));
        readable = false;
    }
    if (!fragmentPath || !DataLimits::fileWithin(fragmentPath, DataLimits::shaderFileBytes, "Shader")
        || !File::load(fragmentPath, fragmentText, fragmentSize)) {
        VRN_LOG(Error, "Shader \"%s\": cannot read the fragment source \"%s\"", printable(name),
                         printable(fragmentPath));
        readable = false;
    }
    if (!readable)
        return false;

    // The prologue is passed as a separate first string ahead of the file text. The lengths are
    // explicit, so the file buffers need no terminator.
    const char* fragmentSources[2] = {FragmentPrologue, fragmentText.get()};
    const int32_t fragmentLengths[2] = {static_cast<int32_t>(std::strlen(FragmentPrologue)), fragmentSize};
    const uint32_t fragment = RenderTarget::loadFragmentShader(2, fragmentSources, fragmentLengths);
    const char* vertexSources[1] = {vertexText.get()};
    const int32_t vertexLengths[1] = {vertexSize};
    const uint32_t vertex = RenderTarget::loadVertexShader(1, vertexSources, vertexLengths);

    // Both results are taken before deciding, so both compile logs are printed.
    const bool fragmentCompiled = checkCompiled(name, fragment, "fragment", fragmentPath);
    const bool vertexCompiled = checkCompiled(name, vertex, "vertex", vertexPath);
    if (!fragmentCompiled || !vertexCompiled) {
        // The members have not been assigned yet, so a failed load leaves the shader's existing
        // handles as they were.
        RenderTarget::deleteShader(fragment);
        RenderTarget::deleteShader(vertex);
        return false;
    }

    const uint32_t linked = RenderTarget::linkShaders(vertex, fragment);
    if (!RenderTarget::programLinked(linked, nullptr)) {
        // The layer has logged the link log.
        VRN_LOG(Error, "Shader \"%s\": \"%s\" and \"%s\" do not link", printable(name), printable(vertexPath),
                         printable(fragmentPath));
        // On a link failure the program and both shaders are deleted, again before any member is
        // set.
        RenderTarget::deleteShaderProgram(linked);
        RenderTarget::deleteShader(fragment);
        RenderTarget::deleteShader(vertex);
        return false;
    }

    // Handles are stored only after compile and link both succeed.
    program = linked;
    vertexShader = vertex;
    fragmentShader = fragment;
    RenderTarget::getActiveAttribCount(program);
    RenderTarget::getActiveUniformCount(program);

    // Each lookup gives -1 when the program lacks the name; the renderer skips uniforms at -1.
    positionAttribute = RenderTarget::getAttribLocation(program, "a_position");
    texcoordAttribute = RenderTarget::getAttribLocation(program, "a_texcoord");
    colorAttribute = RenderTarget::getAttribLocation(program, "a_color");
    modelMatrixUniform = RenderTarget::getUniformLocation(program, "u_modelMtx");
    viewMatrixUniform = RenderTarget::getUniformLocation(program, "u_viewMtx");
    projectionMatrixUniform = RenderTarget::getUniformLocation(program, "u_projMtx");
    blendColorUniform = RenderTarget::getUniformLocation(program, "u_blendcolor");

    // A program number larger than the render key's field can hold may give two shaders the same
    // key value, so the renderer would skip the program change between their draws.
    if (program > RenderMask::maxValue(RenderMask::ShaderProgram))
        VRN_LOG(Warning, "Shader \"%s\": OpenGL program %u is beyond the render key's program field (at most %u); "
                         "program changes between its draws and another shader's may be skipped",
                         printable(name), program,
                         static_cast<unsigned>(RenderMask::maxValue(RenderMask::ShaderProgram)));
    return true;
}

void Shader::addParameter(const char* parameterName, PropertyType type)
{
    const char* key = FixedSymbolize(parameterName);
    // A name that cannot be symbolized is dropped without a log.
    if (!key)
        return;
    // A repeated name keeps the first parameter and its type.
    if (parameters.count(key))
        return;
    ParameterBase* parameter = createParameter(type);
    if (!parameter) {
        VRN_LOG(Warning, "Shader \"%s\": parameter \"%s\" has type %u, which has no parameter class; skipped",
                         printable(name), key, tagOf(type));
        return;
    }
    // Without a linked program the parameter gets -1.
    parameter->location = program ? RenderTarget::getUniformLocation(program, key) : -1;
    parameters.emplace(key, parameter);
    VRN_LOG(Info, " > %s Adding parameter %s at location %d", printable(name), key, parameter->location);
}

PropertyType Shader::parameterType(const char* parameterName) const
{
    auto it = parameters.find(parameterName);
    // An unknown name gives PropertyType::none.
    return it == parameters.end() ? PropertyType::none : it->second->type;
}

} // namespace VRN
