#pragma once
// Marks a node as a shard: where it started, the level it comes from, and
// its identity for the session (source level, node name, template name). A
// shard already returned to a pedestal switches its node off when its level
// starts again.
#include "session/SessionManager.h"

#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class Shard : public VRN::Component {
    VRN_COMPONENT(Shard)
public:
    struct Settings {
        const char* sourceLevelName = nullptr;
        bool resetShard = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    // Stage 4: the start position, the source level (the running level when
    // none is given), then off when already returned.
    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // Handlers of the own node's "onAttach" and "onDetach" (the Grabable's
    // events, named so by the shard's template).
    void onAttach(void* holder);
    void onDetach(void* holder);

    // Stops the shard and puts it back where it started, when allowed.
    void resetShard();
    // Sends "shardCreated"; run once, a short random time after the start.
    void notifyExistence();

    SessionManager::ShardLevelInfo levelInfo() const;
    // "<node path>.shardReturned", resolved when the level starts.
    const VRN::EventHandle& returnedEvent() const { return m_returnedEvent; }
    const char* sourceLevelName() const { return m_settings.sourceLevelName; }
    void setSourceLevelName(const char* name);
    glm::vec2 startPosition() const { return m_startPosition; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    glm::vec2 m_startPosition{0.0f, 0.0f};
    // The pending existence notice, cancelled when the shard goes first.
    VRN::PoolHandle m_noticeTask = 0;
    VRN::EventHandle m_returnedEvent;
};

// Sends "shardCollision" on its node whenever a shard's body hits the
// node's body (its body needs "usePostSolveEvent").
class ShardCollision : public VRN::Component {
    VRN_COMPONENT(ShardCollision)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void onPostSolveCollision(void* data);
};

} // namespace VarnelGames
