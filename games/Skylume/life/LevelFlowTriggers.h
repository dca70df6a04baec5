#pragma once
// Areas a bird flies into, each listening to the trigger on its own node
// ("onEnter", "onLeave", whose payload is the entering node's fixture): the
// level exit, the sky-dive area above the clouds and the teleporter.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <string>

namespace VRN {
class Node;
}

namespace VarnelGames {

// The node whose fixture a trigger event names; null for none.
VRN::Node* triggeringNode(void* fixture);

// The level exit: "loadLevel", then the level of that name in the current
// mode 0.6 s later; the session keeps the arrival node and the bird's height
// in the exit for the next level.
class LoadLevel : public VRN::Component {
    VRN_COMPONENT(LoadLevel)
public:
    struct Settings {
        std::string levelName;
        std::string targetTriggerName;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    const Settings& settings() const { return m_settings; }

private:
    void onEnter(void* node);
    void load();
    // The name is a registered level of the current level's mode.
    bool leadsToLevel() const;
    static const char* currentGroup();

    Settings m_settings;
    const char* m_joined = nullptr;
    VRN::PoolHandle m_loadTask = 0;
};

// While something is inside the trigger of its node, keeps every camera
// but the directors' from showing what lies past the vertical line of its
// child "cameraBorder" (each frame, after the cameras have followed their
// targets). The side is the child's: left of the node or not.
class LoadLevelCamera : public VRN::Component {
    VRN_COMPONENT(LoadLevelCamera)
public:
    // Kept for the data; nothing reads them.
    struct Settings {
        bool useZoom = false;
        float targetZoom = 2.0f;
        float zoomSpeed = 5.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    bool inside() const { return m_inside; }
    bool borderOnLeft() const { return m_borderOnLeft; }

    const Settings& settings() const { return m_settings; }

private:
    void onEnter(void*) { m_inside = true; }
    void onLeave(void*) { m_inside = false; }

    Settings m_settings;
    bool m_inside = false;
    bool m_borderOnLeft = false;
    VRN::Node* m_border = nullptr;
    const char* m_enterJoined = nullptr;
    const char* m_leaveJoined = nullptr;
};

// The sky above the clouds: an entry area flags the birds that enter it as
// above the clouds ("BirdFoldMovement"."isAboveClouds" true), an exit area
// clears the flag of the birds that leave it. Which one it is is fixed once
// the level is loaded.
class SkydiveTrigger : public VRN::Component {
    VRN_COMPONENT(SkydiveTrigger)
public:
    struct Settings {
        bool isEnterArea = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    const Settings& settings() const { return m_settings; }

private:
    void onEnter(void* node);
    void onLeave(void* node);
    static void setAboveClouds(VRN::Node* bird, bool above);

    Settings m_settings;
    const char* m_joined = nullptr;
};

// Moves a player's bird that enters it to the destination at once, at rest,
// with the shard it carries held again; anything else it held stays behind.
// "hideContrail" goes out on the bird before the move, "showContrail" after.
// The destination is the own position of the node named by
// `destinationNode`, or else the point `destination`.
class Teleporter : public VRN::Component {
    VRN_COMPONENT(Teleporter)
public:
    struct Settings {
        const char* destinationNode = nullptr;
        glm::vec2 destination{0.0f, 0.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // Takes the named node's own position as the destination when the node
    // exists; otherwise the destination stays.
    void setDestinationNode(const char* name);
    const char* destionationNode() const { return m_settings.destinationNode; }

    void onEnter(void* fixture);

    // A destination that cannot be used (not finite, its own node, or a ring
    // of teleporters that would pass a bird around for ever): it moves
    // nothing.
    bool idle() const { return m_idle; }
    const Settings& settings() const { return m_settings; }

private:
    // Checks the destination once every node exists; the named node's
    // position is taken when it is usable.
    void checkDestination();

    Settings m_settings;
    const char* m_enterJoined = nullptr;
    bool m_idle = false;
};

} // namespace VarnelGames
