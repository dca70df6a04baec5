/*
 * At the tree-built stage, derives a channel-group name from the node's path, registers it under
 * "environment" and remembers the node's body by handle. Each update then hands the node's
 * position and the body's velocity to the sound manager for that group, or a zero velocity when
 * the node has no body.
 */
#include "components/audio/SoundPositioner.h"

#include "audio/SoundManager.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Symbols.h"

#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(SoundPositioner, Component, UPDATE_512)

void SoundPositioner::describe(ComponentRows<SoundPositioner>&) {}

void SoundPositioner::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_groupName = nullptr;
        m_body = 0;
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;
    // A node without a path name gives the group ".positional".
    const std::string path = owner->pathName() ? owner->pathName() : "";
    m_groupName = Symbolize((path + ".positional").c_str());
    // A group already registered (a second positioner, a second init) stays.
    Singleton<SoundManager>::instance()->registerChannelGroup(m_groupName, FixedSymbolize("environment"), false);
    auto* body = owner->getComponent<Box2dBody>();
    m_body = body ? body->handle : 0;
}

void SoundPositioner::update(UpdateStage)
{
    // Nothing is sent before the tree-built stage has named the group.
    if (!m_groupName || !owner)
        return;
    const Box2dBody* body = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    const glm::vec2 velocity = body ? body->velocity() : glm::vec2(0.0f);
    Singleton<SoundManager>::instance()->set2DAttributes(owner->position(), velocity, m_groupName);
}

} // namespace VRN
