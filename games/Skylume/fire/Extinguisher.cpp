/*
 * Puts out burnables that enter a trigger. Once the tree is built, it connects the trigger's enter
 * event on its own node to onEnter. onEnter calls extinguish on the Burnable of the entering
 * fixture's node, if it has one. extinguishSpeed is bound and range-checked, but the shown methods
 * never read it.
 */
#include "fire/Extinguisher.h"

#include "components/logic/TriggerEvents.h"
#include "fire/Burnable.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Extinguisher, Component, 0)

void Extinguisher::describe(ComponentRows<Extinguisher>& rows)
{
    // "atLeast=0" is enforced by LevelValues::checkSettings once the definition is applied.
    rows.settings<&Extinguisher::m_settings>().bind<&Settings::extinguishSpeed>(PropertyType::f32, "extinguishSpeed",
                                                                                 "atLeast=0");
}

void Extinguisher::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_TREE_BUILT && owner) {
        // Disconnecting first keeps a repeated tree-built stage from connecting onEnter twice.
        NodeEvents::disconnectAll(this);
        NodeEvents::connect<Extinguisher, &Extinguisher::onEnter>(this, NodeEvents::ownerPath(*this), TriggerEvents::enter);
        m_connected = true;
    }
}

void Extinguisher::deInit()
{
    // The node may go mid-level and its slot be reused.
    if (m_connected)
        NodeEvents::disconnectAll(this);
    m_connected = false;
    Component::deInit();
}

void Extinguisher::onEnter(void* fixture)
{
    // A null fixture, or a node without a Burnable, is ignored. extinguish itself does nothing for
    // an object that is not burning.
    Node* node = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    if (auto* burnable = node ? node->getComponent<Burnable>() : nullptr)
        burnable->extinguish();
}

} // namespace VarnelGames
