#include "life/Health.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Health, Component, 0)

void Health::describe(ComponentRows<Health>& rows)
{
    rows.bind<&Def::health, &Health::health>(PropertyType::u32, "health");
}

void Health::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED) {
        m_full = health;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_full = health;
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Health, &Health::damage>(this, path, "damage");
        NodeEvents::connect<Health, &Health::heal>(this, path, "heal");
        NodeEvents::connect<Health, &Health::refill>(this, path, "respawnFinished");
    }
}

void Health::deInit()
{
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    Component::deInit();
}

void Health::damage(void*)
{
    if (health == 0 || !owner)
        return;
    --health;
    owner->sendEvent("damaged", this);
    // Stands in for the death sequence: the state machine's way into "dead".
    if (health == 0)
        owner->sendEvent("die", this);
}

void Health::heal(void*)
{
    if (health >= m_full || !owner)
        return;
    ++health;
    owner->sendEvent("healed", this);
}

void Health::refill(void*)
{
    health = m_full;
}

} // namespace VarnelGames
