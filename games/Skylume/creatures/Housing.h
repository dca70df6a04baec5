#pragma once
// Housings and their dwellers. A housing is a node with a trigger and
// spawners: at the tree's completion it spawns its creatures and binds them
// to itself, then counts the nodes inside its trigger (the intruders) and
// remembers the first. A dweller is the creature's side: its brain goes to
// alarm while the housing has intruders and back when they are gone, and
// it flies home whenever it returns to routine. A firefighter listens to the
// housing's fire events (no reaction yet).
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Node;
class Trigger;
} // namespace VRN

namespace VarnelGames {

class Housing : public VRN::Component {
    VRN_COMPONENT(Housing)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    bool hasIntruders() const { return m_intruderCount != 0; }
    // Null once the first intruder has left without a successor or is gone.
    VRN::Node* firstIntruder() const;
    // The nodes inside, in the trigger's order; returns the count at the
    // last enter or leave.
    uint32_t getIntruders(std::vector<VRN::Node*>& list) const;
    uint32_t intruderCount() const { return m_intruderCount; }

    // The trigger's "onEnter" and "onLeave"; the payload is the visiting
    // node's first fixture component.
    void intruderEntered(void* fixture);
    void intruderLeft(void* fixture);

private:
    VRN::Trigger* trigger() const;
    void spawnDwellers();

    uint32_t m_intruderCount = 0;
    VRN::PoolHandle m_trigger = 0;
    bool m_hasTrigger = false;
    // By node, not fixture: a node with several fixtures enters with one and
    // may be listed by another. A handle, so a destroyed one reads as none.
    VRN::PoolHandle m_firstIntruder = 0;
    bool m_hasFirstIntruder = false;
    VRN::EventHandle m_firstIntruderLeft;
};

class Dweller : public VRN::Component {
    VRN_COMPONENT(Dweller)
public:
    struct Settings {
        const char* housingName = nullptr;
        bool goHomeOnAccomplished = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    // Finds the housing by name (top-level) or path (child) in the node
    // register; no search beyond that.
    void setHousingName(const char* name);
    const char* housingName() const { return m_settings.housingName; }
    VRN::Node* housingNode() const;
    Housing* housing() const;
    void setGoHomeOnAccomplished(bool goHome);
    bool goHomeOnAccomplished() const { return m_settings.goHomeOnAccomplished; }
    bool hasVisitors() const;
    VRN::Node* firstIntruder() const;
    const char* firstVisitorName() const;
    uint32_t getIntruders(std::vector<VRN::Node*>& list) const;
    // Flies to where the housing is now.
    void goHome(void*);
    const Settings& settings() const { return m_settings; }

private:
    void bindToBrain();

    Settings m_settings;
    VRN::PoolHandle m_housing = 0;
    bool m_hasHousing = false;
    bool m_warnedFlight = false;
};

class Firefighter : public VRN::Component {
    VRN_COMPONENT(Firefighter)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage) {}

    void goExtinguish(void*) {}
    void backToNormal(void*) {}
};

} // namespace VarnelGames
