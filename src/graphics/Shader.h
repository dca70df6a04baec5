#pragma once
// A named GLSL program built from one vertex and one fragment source file,
// with the engine's fixed attribute and uniform slots and any number of typed
// parameters: uniforms whose values materials hold and upload.
#include "core/Resource.h"
#include "core/properties/PropertyType.h"

#include <glm/ext/matrix_float3x3.hpp>
#include <glm/ext/matrix_float4x4.hpp>
#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_float3.hpp>
#include <glm/ext/vector_float4.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace VRN {

class Shader : public Resource {
public:
    // The definition record of a "shader" element.
    struct Def {
        const char* scope = nullptr;
        // Fixed symbols of the full paths; the geometry path is kept, unused.
        const char* vertexPath = nullptr;
        const char* fragmentPath = nullptr;
        const char* geometryPath = nullptr;
        // Parameter name to type name, both fixed symbols.
        std::map<const char*, const char*> parameters;
    };

    // A typed parameter value. Materials clone the shader's parameters, set
    // them from text and upload them to the uniform location.
    class ParameterBase {
    public:
        static constexpr unsigned TextSize = 64;

        explicit ParameterBase(PropertyType parameterType)
            : type(parameterType)
        {
        }
        virtual ~ParameterBase() = default;
        ParameterBase(const ParameterBase&) = default;
        ParameterBase& operator=(const ParameterBase&) = delete;

        // A new parameter of the same class, type, location and value; the
        // caller owns it.
        virtual ParameterBase* clone() const = 0;
        // Replaces the value from its text form.
        virtual void setString(const char* text) = 0;
        // The value's text form, at most TextSize - 1 characters, into the
        // buffer (of at least TextSize); returns the buffer.
        virtual char* getString(char* buffer) const = 0;
        // Uploads the value to `location`; the shader and name are not used.
        virtual void configure(const Shader* shader, const char* name) const = 0;

        PropertyType type;
        int32_t location = -1;
    };

    // The ten value classes: bool, int32_t, float, vec2, vec3, vec4 (for
    // "V4f" and "color4f"), mat3, mat4, vector<vec2>, vector<float>.
    template <typename T>
    class Parameter : public ParameterBase {
    public:
        Parameter(PropertyType parameterType, const T& initial)
            : ParameterBase(parameterType)
            , value(initial)
        {
        }
        ParameterBase* clone() const override { return new Parameter(*this); }
        void setString(const char* text) override;
        char* getString(char* buffer) const override;
        void configure(const Shader*, const char*) const override { Shader::setParameter(location, value); }

        T value;
    };

    // Parameters by name; the key is the interned name, compared by identity.
    using ParameterMap = std::map<const char*, ParameterBase*>;

    // Put before the fragment file's text, which must not carry a version
    // line of its own.
    static constexpr const char* FragmentPrologue = "#version 120\n#define highp\n#define lowp\n#define mediump\n";

    Shader() = default;
    // Deletes the parameters, then the program and both shaders.
    ~Shader() override;

    // Reads both files, compiles the fragment shader (prologue + file) and
    // the vertex shader (file alone), links, and records the program, the
    // shaders and the seven fixed locations. A file that cannot be read is
    // never handed to OpenGL; a compile or link failure is logged with the
    // driver's info log and the OpenGL objects are dropped. True only for a
    // linked program. The geometry path is ignored.
    bool loadFromFile(const char* vertexPath, const char* fragmentPath, const char* geometryPath);
    // Creates a parameter of the type at the name's uniform location (-1
    // when the program has no such uniform: it is still kept) and enters it
    // under the interned name; a name already present keeps its parameter.
    // A type without a parameter class is logged and skipped.
    void addParameter(const char* name, PropertyType type);
    // A new parameter of the class for the type with its initial value, or
    // null for a type outside the ten.
    static ParameterBase* createParameter(PropertyType type);
    // The type of the parameter filed under this very symbol; none (0) when
    // there is none.
    PropertyType parameterType(const char* name) const;

    // Upload of one value to a location (the calls parameters use).
    static void setParameter(int32_t location, bool value);
    static void setParameter(int32_t location, int32_t value);
    static void setParameter(int32_t location, float value);
    static void setParameter(int32_t location, const glm::vec2& value);
    static void setParameter(int32_t location, const glm::vec3& value);
    static void setParameter(int32_t location, const glm::vec4& value);
    static void setParameter(int32_t location, const glm::mat3& value);
    static void setParameter(int32_t location, const glm::mat4& value);
    static void setParameter(int32_t location, const std::vector<float>& value);
    static void setParameter(int32_t location, const std::vector<glm::vec2>& value);
    static void setParameter(int32_t location, const std::vector<glm::vec4>& value);

    bool hasColorAttribute() const { return colorAttribute >= 0; }
    bool hasTexcoordAttribute() const { return texcoordAttribute >= 0; }

    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    // "a_position", "a_texcoord", "a_color"; -1 when the program lacks one.
    int32_t positionAttribute = -1;
    int32_t texcoordAttribute = -1;
    int32_t colorAttribute = -1;
    // "u_modelMtx", "u_viewMtx", "u_projMtx", "u_blendcolor"; -1 when absent.
    int32_t modelMatrixUniform = -1;
    int32_t viewMatrixUniform = -1;
    int32_t projectionMatrixUniform = -1;
    int32_t blendColorUniform = -1;
    ParameterMap parameters;
};

extern template class Shader::Parameter<bool>;
extern template class Shader::Parameter<int32_t>;
extern template class Shader::Parameter<float>;
extern template class Shader::Parameter<glm::vec2>;
extern template class Shader::Parameter<glm::vec3>;
extern template class Shader::Parameter<glm::vec4>;
extern template class Shader::Parameter<glm::mat3>;
extern template class Shader::Parameter<glm::mat4>;
extern template class Shader::Parameter<std::vector<glm::vec2>>;
extern template class Shader::Parameter<std::vector<float>>;

} // namespace VRN
