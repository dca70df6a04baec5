#pragma once
// Reports, every simulation tick before the step, each contact its node's body
// has (touching or not: every pair whose boxes overlap) as events carrying the
// b2Contact: "<node path>.onCollision" (or one global name) for the body, and
// "onCollision" per fixture component when the node has several or a named one.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventManager.h"
#include "memory/PoolHandle.h"

#include <utility>
#include <vector>

namespace VRN {

class Box2dFixture;

class Box2dContactListener : public Component {
    VRN_COMPONENT(Box2dContactListener)
public:
    struct Settings {
        const char* eventForAllFixtures = nullptr;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    // A name makes the body's event that global event; none gives
    // "<node path>.onCollision".
    void setEventForAllFixtures(const char* name);
    const char* eventForAllFixtures() const { return m_settings.eventForAllFixtures; }

    EventSignal* allFixturesSignal() const;
    // The per-fixture signal of a fixture component; null when there is none.
    EventSignal* fixtureSignal(const Box2dFixture* fixture) const;

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    // Handles: the events may be unregistered while the level runs.
    EventHandle m_allFixtures;
    PoolHandle m_body = 0;
    // Few per node: a list searched in order beats a map.
    std::vector<std::pair<const Box2dFixture*, EventHandle>> m_fixtureSignals;
    const EventHandle* fixtureEvent(const Box2dFixture* fixture) const;
};

} // namespace VRN
