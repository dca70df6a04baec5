#pragma once
// A wind stream in level data: the course of the node's Path (forced open),
// its kind, strength, width and strength exponent, registered with the wind field through the force grid's
// "onAddToScene" on the node "forceGrid". The largest force of the level's
// streams is kept in _maxForce.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Path;

class Stream : public Component {
    VRN_COMPONENT(Stream)
    static void staticInitialise();
public:
    // Labels of the enumeration "StreamType".
    enum Type : int32_t { straight = 0, normal = 1, up = 2, upPillow = 3, upAndDownPillow = 4 };

    struct Settings {
        int32_t streamType = normal;
        bool mainStream = false;
        float force = 1.0f;
        float lineWidth = 10.0f;
        float forceExponent = 1.0f;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Any stream's deInit zeroes _maxForce: a level's streams go together.
    void deInit() override;
    void update(UpdateStage) {}

    // The points of the node's path; none without a path (or once it is
    // removed from the node).
    const std::vector<glm::vec2>& controlPoints() const;
    Path* path() const;

    void registerInForceGrid(void*) {}
    void cleanUp() {}

    const Settings& settings() const { return m_settings; }
    int32_t streamType() const { return m_settings.streamType; }
    bool mainStream() const { return m_settings.mainStream; }
    float force() const { return m_settings.force; }
    void setForce(float force) { m_settings.force = force; }
    float lineWidth() const { return m_settings.lineWidth; }
    void setLineWidth(float width) { m_settings.lineWidth = width; }
    float forceExponent() const { return m_settings.forceExponent; }
    void setForceExponent(float exponent) { m_settings.forceExponent = exponent; }

    static float _maxForce;

private:
    Settings m_settings;
    PoolHandle m_path = 0; // by handle: the path may be removed first
};

} // namespace VRN
