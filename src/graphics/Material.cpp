/*
 * Holds a material's render state and keeps its parameter values in step with its shader.
 * setShaderName looks the shader up, then reconciles parameterValues with the shader's declared
 * parameters and re-finds the cached "time" and "u_blendcolor" entries. fromDef applies the
 * property rows that preMain registers, then fills parameter values from the record's texts. Each
 * frame activateShaderParameters writes the game time into "time" and uploads every value.
 * fixedState copies the fixed-function settings for the GL layer.
 */
#include "graphics/Material.h"

#include "core/GameClock.h"
#include "core/Initializer.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyRows.h"
#include "graphics/ShaderManager.h"

#include <glm/gtc/type_ptr.hpp>

namespace VRN {

namespace {

// The settings both tables share, declared once; their copies run in fromDef.
std::vector<PropertyRow>& materialRows()
{
    // A function-local static, so the rows exist whenever preMain or fromDef first reaches them.
    static std::vector<PropertyRow> rows;
    return rows;
}

} // namespace

namespace {
// The float that "time" receives: the value itself, or its first component.
float* firstFloat(Shader::ParameterBase* parameter)
{
    // Only float-based types yield a pointer. For matrices it is the first element, and any other
    // type gives null, so "time" is then left untouched.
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
        // An empty array has no first float, so it yields null rather than indexing past the end.
        return list.empty() ? nullptr : &list[0];
    }
    default: return nullptr;
    }
}
} // namespace

Material::Material(const Material& source)
    : Resource()
    , MaterialSettings(source)
{
    // parameterValues starts empty here, so every value is a fresh clone of the shader's declared
    // one, not a copy of the source's.
    setShaderName(source.shaderName());
}

Material::~Material()
{
    // The material owns every value; each one came from a clone in setShaderName.
    for (auto& entry : parameterValues)
        delete entry.second;
    parameterValues.clear();
}

void Material::setShaderName(const char* name)
{
    shader = Singleton<ShaderManager>::instance()->getFor(ResourceAsker::named(nullptr, "shader"), name);
    if (shader) {
        // A value already present of the same type keeps its contents and takes the new uniform
        // location. One of another type is replaced by a clone.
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

    // The map compares key pointers, so these lookups find entries only because names are interned
    // symbols.
    auto find = [this](const char* symbol) -> Shader::ParameterBase* {
        auto it = parameterValues.find(symbol);
        return it == parameterValues.end() ? nullptr : it->second;
    };
    // Re-found on every call, because a type change above may have deleted and replaced the entry
    // these pointed to.
    timeValue = find(Symbols::time);
    blendColorValue = find(Symbols::u_blendcolor);
}

const char* Material::shaderName() const { return shader ? shader->name : nullptr; }

void Material::fromDef(const Def* def)
{
    if (!def)
        return;
    // The shader first: its parameters are the ones the record's texts fill.
    applyRows(materialRows(), this, def);
    // Texts for names this material has no value for (the shader lacks them) are dropped.
    for (const auto& [parameterName, text] : def->parameterValues) {
        auto it = parameterValues.find(parameterName);
        if (it != parameterValues.end())
            it->second->setString(text.c_str());
    }
    // Read from the element by the manager; no property carries it.
    pointSize = def->pointSize;
}

void Material::activateShaderParameters() const
{
    // The pointer member is not const, so this const method can still write the time through it.
    if (timeValue) {
        if (float* time = firstFloat(timeValue))
            *time = GameClock::get()->currentTime();
    }
    // The map orders keys by pointer, so upload order follows the symbols' addresses, not their
    // spelling.
    for (const auto& [parameterName, value] : parameterValues)
        value->configure(shader, parameterName);
}

void Material::preMain()
{
    static const Def defaults;
    // Clearing first lets a second run replace the rows instead of appending duplicates.
    materialRows().clear();
    PropertyRows<Material, Def>("Material", "Material::Def", defaults, materialRows())
        .bind<&Def::shader, &Material::shaderName, &Material::setShaderName>(PropertyType::symbol, "shader")
        .bind<&Def::srcBlendFactor, &Material::srcBlendFactor>(PropertyType::BlendFactor, "srcBlendFactor")
        .bind<&Def::dstBlendFactor, &Material::dstBlendFactor>(PropertyType::BlendFactor, "dstBlendFactor")
        .bind<&Def::enableBlending, &Material::enableBlending>(PropertyType::boolType, "enableBlending")
        .bind<&Def::textureScale, &Material::textureScale>(PropertyType::V2f, "textureScale")
        .bind<&Def::wrapMode, &Material::wrapMode>(PropertyType::WrapMode, "wrapMode")
        .bind<&Def::lineWidth, &Material::lineWidth>(PropertyType::f32, "lineWidth")
        .bind<&Def::rtt, &Material::rtt>(PropertyType::boolType, "rtt");
}

// pointSize is not part of this state.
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
