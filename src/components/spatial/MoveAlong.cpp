/*
 * Keeps a pool handle to a target node, resolved from the "target" name, or from the parent when
 * no name is set and "trackParent" is on. Resolution runs whenever the target is set, and again at
 * INIT_TREE_BUILT and INIT_LEVEL_LOADED while no node resolves. Each update looks the handle up
 * again and clears it once the node is gone. Start and stop events only switch the component's
 * active state.
 */
#include "components/spatial/MoveAlong.h"

#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"

namespace VRN {

VRN_REGISTER_COMPONENT(MoveAlong, Component, UPDATE_4)

namespace {

bool isNamed(const char* name) { return name && *name; }
EventManager* moveAlongEvents() { return Singleton<EventManager>::instance(); }

} // namespace

void MoveAlong::describe(ComponentRows<MoveAlong>& rows)
{
    rows.bind<&Def::target, &MoveAlong::target, &MoveAlong::setTarget>(PropertyType::objectName, "target");
    rows.settings<&MoveAlong::m_settings>()
        .bind<&Settings::trackParent>(PropertyType::boolType, "trackParent")
        .bind<&Settings::offset>(PropertyType::V2f, "offset");
    rows.bind<&Def::startEventName, &MoveAlong::startEventName, &MoveAlong::setStartEventName>(PropertyType::symbol,
                                                                                                "startEventName")
        .bind<&Def::stopEventName, &MoveAlong::stopEventName, &MoveAlong::setStopEventName>(PropertyType::symbol,
                                                                                             "stopEventName");
}

void MoveAlong::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_targetNode = 0;
    } else if (stage == INIT_TREE_BUILT) {
        // "trackParent" may have been read after the target: the parent is
        // known now.
        if (!targetNode())
            resolveTarget();
    } else if (stage == INIT_LEVEL_LOADED) {
        if (!targetNode())
            resolveTarget();
        // The wait is applied again at level load, so the component stays inactive until the first
        // start event whatever its state before.
        if (isNamed(m_settings.startEventName))
            setActive(false);
    }
}

void MoveAlong::deInit()
{
    // This drops both the start and the stop connections of this component.
    moveAlongEvents()->disconnectReceiver(this);
    m_targetNode = 0;
    Component::deInit();
}

void MoveAlong::resolveTarget()
{
    // A name takes precedence over "trackParent". An unknown name leaves the handle 0 rather than
    // falling back to the parent. With neither a name nor "trackParent" set, the handle keeps its
    // previous value.
    if (isNamed(m_settings.target)) {
        Node* node = Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.target);
        m_targetNode = node ? node->handle : 0;
    } else if (m_settings.trackParent && owner && owner->parent()) {
        m_targetNode = owner->parent()->handle;
    }
}

void MoveAlong::setTarget(const char* name)
{
    m_settings.target = name;
    resolveTarget();
}

void MoveAlong::setStartEventName(const char* name)
{
    m_settings.startEventName = name;
    if (!isNamed(name))
        return;
    moveAlongEvents()->getEvent(name)->connectMethod<MoveAlong, &MoveAlong::start>(this);
    setActive(false);
}

void MoveAlong::setStopEventName(const char* name)
{
    m_settings.stopEventName = name;
    if (isNamed(name))
        moveAlongEvents()->getEvent(name)->connectMethod<MoveAlong, &MoveAlong::stop>(this);
}

void MoveAlong::start(void*) { setActive(true); }

void MoveAlong::stop(void*) { setActive(false); }

Node* MoveAlong::targetNode() const
{
    return m_targetNode ? Singleton<NodeManager>::instance()->getNode(m_targetNode) : nullptr;
}

void MoveAlong::update(UpdateStage)
{
    Node* target = targetNode();
    // Once the handle is cleared, update never tries to resolve it again, so a node created later
    // under the same name is not followed.
    if (!target) {
        m_targetNode = 0;
        return;
    }
    // This uses the target's own position, not its world position. Example: a target at (2, 3)
    // with offset (0, 1) puts the node at (2, 4).
    const glm::vec2 p = target->position() + m_settings.offset;
    if (auto* body = owner->getComponent<Box2dBody>())
        body->setPosition(p); // keeps the angle, wakes the body
    else
        owner->setPosition(p);
}

} // namespace VRN
