#pragma once
// Flickers everything its node's subtree draws, like an unsteady flame:
// every frame the alpha of each collected render component becomes one
// irregular wave of three sines of the game time.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {

class Node;

class Pulser : public Component {
    VRN_COMPONENT(Pulser)
public:
    struct Settings {
        float frequency = 1.0f; // 1: the slowest sine repeats once a second
    };
    struct Def : Component::Def, Settings {};

    // Stage 2: the render components of the subtree collected, once.
    void init(void* data, InitStage stage) override;
    // Stage 512, while active: the alpha of the game time into every
    // collected component, red, green and blue kept.
    void update(UpdateStage stage);

    // max(0, 2 sin 23t + 5 sin t + sin 53t) / 7 with t = frequency * time * 2 pi.
    static float alphaAt(float frequency, float gameTime);
    void collectRenderers();
    std::size_t rendererCount() const { return m_renderers.size(); }

    const Settings& settings() const { return m_settings; }
    float frequency() const { return m_settings.frequency; }
    void setFrequency(float frequency) { m_settings.frequency = frequency; }

private:
    Settings m_settings;
    void collectRenderers(Node* node);

    // Handles, not pointers: a child destroyed later is skipped.
    std::vector<PoolHandle> m_renderers;
};

} // namespace VRN
