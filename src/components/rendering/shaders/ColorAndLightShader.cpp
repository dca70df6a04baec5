/*
 * Shared plumbing for the colour-and-light components. At level load each component looks up the
 * already-loaded "pp_colorandlight" material. Derived setters write through writeParameter, which
 * finds the named parameter, checks its type and stores the value. A parameter that cannot be
 * written is logged once per component; a material not found is logged at load, and after that
 * every write is silent.
 */
#include "components/rendering/shaders/ColorAndLightShader.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/Shader.h"
#include "platform/Logger.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(ColorAndLightShader, Component)

void ColorAndLightShader::describe(ComponentRows<ColorAndLightShader>&) {}

void ColorAndLightShader::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_material = nullptr;
        // Reset so that a recycled component logs a missing parameter again.
        m_reportedMissing = false;
    } else if (stage == INIT_LEVEL_LOADED) {
        // Not the plain lookup: its stand-in, the default material, has none
        // of these parameters.
        MaterialManager* materials = Singleton<MaterialManager>::instance();
        m_material = materials->getIfLoaded(FixedSymbolize("pp_colorandlight"));
        if (!m_material)
            VRN_COMPONENT_LOG(Warning, "no material \"pp_colorandlight\"; the post-process parameters are not written");
    }
}

void ColorAndLightShader::reportMissing(const char* name)
{
    if (m_reportedMissing)
        return;
    m_reportedMissing = true;
    VRN_COMPONENT_LOG(Warning, "material \"pp_colorandlight\" has no parameter \"%s\" of the expected type; not written",
                      name ? name : "");
}

namespace {

template <class T>
Shader::Parameter<T>* parameterOf(Material* material, const char* name, PropertyType type)
{
    if (!material || !name)
        return nullptr;
    // The map holds untyped parameters, so the stored type tag must match before the downcast; a
    // parameter tagged V3f is therefore not written as a float.
    auto it = material->parameterValues.find(name);
    if (it == material->parameterValues.end() || !it->second || it->second->type != type)
        return nullptr;
    return static_cast<Shader::Parameter<T>*>(it->second);
}

} // namespace

void ColorAndLightShader::writeParameter(const char* name, float value)
{
    // Returns silently, because the absent material was already logged at level load.
    if (!m_material)
        return;
    if (auto* parameter = parameterOf<float>(m_material, name, PropertyType::f32))
        parameter->value = value;
    else
        reportMissing(name);
}

void ColorAndLightShader::writeParameter(const char* name, const glm::vec3& value)
{
    if (!m_material)
        return;
    if (auto* parameter = parameterOf<glm::vec3>(m_material, name, PropertyType::V3f))
        parameter->value = value;
    else
        reportMissing(name);
}

} // namespace VRN
