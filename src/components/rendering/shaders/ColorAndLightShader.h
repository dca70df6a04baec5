#pragma once
// Base of the colour-and-light components: each owns a few shader parameters
// of the post-process material "pp_colorandlight" and copies its property
// values into them. Values reach the material at level load, on every
// setter call and on activation and deactivation, as each component's
// rules say; nothing runs per frame.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec3.hpp>

namespace VRN {

class Material;

class ColorAndLightShader : public Component {
    VRN_COMPONENT(ColorAndLightShader)
public:
    struct Def : Component::Def {};

    // Stage 0: no material. Stage 3: the loaded material "pp_colorandlight",
    // or none (logged): without it nothing is ever written.
    void init(void* data, InitStage stage) override;

    Material* postProcessMaterial() const { return m_material; }

protected:
    // Stores the value into the material's parameter of that name; nothing
    // without a material, or when the material lacks the parameter or holds
    // it with another value type (logged once per component).
    void writeParameter(const char* name, float value);
    void writeParameter(const char* name, const glm::vec3& value);

    Material* m_material = nullptr; // the material manager's

private:
    void reportMissing(const char* name);
    bool m_reportedMissing = false;
};

} // namespace VRN
