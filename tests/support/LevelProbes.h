#pragma once
// A probe component for the template, scene and level tests: it journals its
// initialisation stages as "<name>:<stage>" and carries one value.
#include "componentsystem/ComponentRegistration.h"

#include <functional>
#include <string>
#include <vector>

namespace VRN::LevelProbes {

std::vector<std::string>& journal();
// The stages the named component went through, in order ("0123...").
std::string stagesOf(const std::string& name);

class LevelProbe : public Component {
    VRN_COMPONENT(LevelProbe)
public:
    struct Def : Component::Def {
        float value = 1.0f;
    };
    void init(void* data, InitStage stage) override;

    float value() const { return m_value; }
    void setValue(float value) { m_value = value; }

    float m_value = 1.0f;
    // Runs inside init (after the journal entry) while set.
    static std::function<void(LevelProbe&, InitStage)> onInit;
};

} // namespace VRN::LevelProbes
