#pragma once
// A named bundle of render state: the shader, this material's values of the
// shader's parameters, blending, texture scale, wrap mode, line width and
// point size. Its slot in the material manager's pool is its id in the
// render key.
#include "core/Resource.h"
#include "graphics/Shader.h"
#include "memory/PoolHandle.h"
#include "platform/OpenGL/GLDevice.h"

#include <glm/ext/vector_float2.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace VRN {

// What a material sets of the GL state for its faces, with the defaults an
// element starts from; written once, for the definition record and the
// material alike.
struct MaterialSettings {
    bool enableBlending = true;
    uint32_t srcBlendFactor = 770; // GL_SRC_ALPHA, "src alpha"
    uint32_t dstBlendFactor = 771; // GL_ONE_MINUS_SRC_ALPHA, "1 - src alpha"
    glm::vec2 textureScale{1.0f, 1.0f};
    uint32_t wrapMode = 10496; // GL_CLAMP, "clamp"
    float pointSize = 1.0f;
    float lineWidth = 1.0f;
    bool rtt = false; // never read from XML
};

class Material : public Resource, public MaterialSettings {
public:
    // The definition record of a "material" element.
    struct Def : MaterialSettings {
        const char* scope = nullptr;
        const char* shader = nullptr; // fixed symbol; null: the default shader
        // Parameter name (fixed symbol) to value text.
        std::map<const char*, std::string> parameterValues;
    };

    // Parameter name (symbol, by identity) to this material's value.
    using ParameterMap = std::map<const char*, Shader::ParameterBase*>;

    Material() = default;
    // A copy for MaterialManager::clone: no name, not persistent, the
    // source's shader with that shader's declared parameter values (not the
    // source's), and the source's blending, factors, scale, wrap, sizes and
    // rtt. The manager gives it its slot.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;
    // Deletes the parameter values.
    ~Material() override;

    // shader <- the shader manager's get(name) (the default shader for a null
    // or unknown name). Each parameter of the shader without a value here
    // gets a clone of the shader's; existing values stay.
    void setShaderName(const char* name);
    // The shader's name, or null without a shader.
    const char* shaderName() const;
    // setShaderName(def->shader), the record's parameter texts for the
    // parameters this material has (others are ignored), then the fields.
    void fromDef(const Def* def);
    // Writes the game time into "time" when present, then uploads every
    // parameter value in map order.
    void activateShaderParameters() const;

    // What the GL layer sets for the material before its faces are drawn.
    GLMaterialState fixedState() const;
    // The full pool slot (handles and keys keep fewer bits of it).
    uint32_t slot() const { return m_slot; }

    // Run from the engine's type list: registers the "Material" and
    // "Material::Def" properties.
    static void preMain();

    PoolHandle handle = 0;
    ParameterMap parameterValues;
    Shader* shader = nullptr; // the shader manager's
    // The entries named "time" and "u_blendcolor", or null.
    Shader::ParameterBase* timeValue = nullptr;
    Shader::ParameterBase* blendColorValue = nullptr;

private:
    friend class MaterialManager;
    uint32_t m_slot = 0;
};

} // namespace VRN
