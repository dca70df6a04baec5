#include "graphics/Material.h"

#include "Varnel.h"
#include "core/Initializer.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "graphics/ShaderManager.h"

#include <glm/gtc/type_ptr.hpp>

namespace VRN {

namespace {
bool preMainRegistered = Material::registerPreMain();

// The float that "time" receives: the value itself, or its first component.
float* firstFloat(Shader::ParameterBase* parameter)
{
    switch (parameter->type) {
    case PropertyType::f32: return &static_cast<Shader::Parameter<float>*>(parameter)->value;
    case PropertyType::V2f: return &static_cast<Shader::Parameter<glm::vec2>*>(parameter)->value.x;
    case PropertyType::V3f: return &static_cast<Shader::Parameter<glm::vec3>*>(parameter)->value.x;
    case PropertyType::V4f:
    case PropertyType::color4f: return &static_cast<Shader::Parameter<glm::vec4>*>(parameter)->value.x;
    case PropertyType::M33f: return glm::value_ptr(static_cast<Shader::Parameter<glm::mat3>*>(parameter)->value);
    case PropertyType::M44f: return glm::value_ptr(static_cast<Shader::Parameter<glm::mat4>*>(parameter)->value);
    case PropertyType::f32Array: {
        auto& list = static_cast<Shader::Parameter<std::vector<float>>*>(parameter)->value;
        return list.empty() ? nullptr : &list[0];
    }
    default: return nullptr;
    }
}
} // namespace

Material::Material(const Material& source)
    : Resource()
{
    setShaderName(source.shaderName());
    enableBlending = source.enableBlending;
    srcBlendFactor = source.srcBlendFactor;
    dstBlendFactor = source.dstBlendFactor;
    textureScale = source.textureScale;
    wrapMode = source.wrapMode;
    pointSize = source.pointSize;
    lineWidth = source.lineWidth;
    rtt = source.rtt;
}

Material::~Material()
{
    for (auto& entry : parameterValues)
        delete entry.second;
    parameterValues.clear();
}

void Material::setShaderName(const char* name)
{
    shader = Singleton<ShaderManager>::instance()->get(name);
    if (shader) {
        for (const auto& [parameterName, parameter] : shader->parameters) {
            auto it = parameterValues.find(parameterName);
            if (it == parameterValues.end()) {
                parameterValues.emplace(parameterName, parameter->clone());
            } else if (it->second->type != parameter->type) {
                // A value of another class cannot go to this uniform.
                delete it->second;
                it->second = parameter->clone();
            } else {
                // The value stays; it goes to this shader's uniform.
                it->second->location = parameter->location;
            }
        }
    }
    // Values the new shader does not declare upload nowhere.
    for (auto& [parameterName, value] : parameterValues)
        if (!shader || !shader->parameters.count(parameterName))
            value->location = -1;

    auto find = [this](const char* text) -> Shader::ParameterBase* {
        auto it = parameterValues.find(FixedSymbolize(text));
        return it == parameterValues.end() ? nullptr : it->second;
    };
    timeValue = find("time");
    blendColorValue = find("u_blendcolor");
}

const char* Material::shaderName() const { return shader ? shader->name : nullptr; }

void Material::fromDef(const Def* def)
{
    if (!def)
        return;
    setShaderName(def->shader);
    for (const auto& [parameterName, text] : def->parameterValues) {
        auto it = parameterValues.find(parameterName);
        if (it != parameterValues.end())
            it->second->setString(text.c_str());
    }
    enableBlending = def->enableBlending;
    srcBlendFactor = def->srcBlendFactor;
    dstBlendFactor = def->dstBlendFactor;
    textureScale = def->textureScale;
    wrapMode = def->wrapMode;
    pointSize = def->pointSize;
    lineWidth = def->lineWidth;
    rtt = def->rtt;
}

void Material::activateShaderParameters() const
{
    if (timeValue) {
        if (float* time = firstFloat(timeValue))
            *time = Singleton<Varnel>::instance()->currentTime();
    }
    for (const auto& [parameterName, value] : parameterValues)
        value->configure(shader, parameterName);
}

bool Material::registerPreMain()
{
    if (!preMainRegistered) {
        preMainRegistered = true;
        Initializer::AddInitializer(&Material::preMain);
    }
    return true;
}

void Material::preMain()
{
    PropertyTable<Material>("Material")
        .readWrite<&Material::shaderName, &Material::setShaderName>(PropertyType::symbol, "shader", nullptr, "")
        .member(&Material::srcBlendFactor, PropertyType::BlendFactor, "srcBlendFactor", 770u, "")
        .member(&Material::dstBlendFactor, PropertyType::BlendFactor, "dstBlendFactor", 771u, "")
        .member(&Material::enableBlending, PropertyType::boolType, "enableBlending", true, "")
        .member(&Material::textureScale, PropertyType::V2f, "textureScale", glm::vec2(1.0f), "")
        .member(&Material::wrapMode, PropertyType::WrapMode, "wrapMode", 10496u, "")
        .member(&Material::lineWidth, PropertyType::f32, "lineWidth", 1.0f, "")
        .member(&Material::rtt, PropertyType::boolType, "rtt", false, "");
    PropertyTable<Material::Def>("Material::Def")
        .member(&Material::Def::shader, PropertyType::symbol, "shader", nullptr, "")
        .member(&Material::Def::srcBlendFactor, PropertyType::BlendFactor, "srcBlendFactor", 770u, "")
        .member(&Material::Def::dstBlendFactor, PropertyType::BlendFactor, "dstBlendFactor", 771u, "")
        .member(&Material::Def::enableBlending, PropertyType::boolType, "enableBlending", true, "")
        .member(&Material::Def::textureScale, PropertyType::V2f, "textureScale", glm::vec2(1.0f), "")
        .member(&Material::Def::wrapMode, PropertyType::WrapMode, "wrapMode", 10496u, "")
        .member(&Material::Def::lineWidth, PropertyType::f32, "lineWidth", 1.0f, "")
        .member(&Material::Def::rtt, PropertyType::boolType, "rtt", false, "");
}

GLMaterialState Material::fixedState() const
{
    GLMaterialState state;
    state.textureScaleX = textureScale.x;
    state.textureScaleY = textureScale.y;
    state.blending = enableBlending;
    state.rtt = rtt;
    state.sourceFactor = srcBlendFactor;
    state.destinationFactor = dstBlendFactor;
    state.lineWidth = lineWidth;
    state.wrapMode = wrapMode;
    return state;
}

} // namespace VRN
