#include "core/NodeUtils.h"

#include "componentsystem/Component.h"
#include "componentsystem/ComponentInfo.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/TemplateManager.h"
#include "platform/Logger.h"

#include <glm/vec2.hpp>

#include <memory>

namespace VRN::NodeUtils {

namespace {

struct BodyHook {
    unsigned typeId = ComponentInfo::NONE;
    BodyFollow follow = nullptr;
};

BodyHook& bodyHook()
{
    static BodyHook hook;
    return hook;
}

// The node's physics body (exact type), read before the edit is stored.
Component* bodyOf(const Node* node)
{
    const BodyHook& hook = bodyHook();
    return hook.follow ? node->getComponent(hook.typeId) : nullptr;
}

// An edit every frame (movers) finds its node's event by handle and the
// name's address, without building or looking up the name; a node nobody
// listens to gets no event made for it.
enum Edited { Position, Rotation, Shear, Scale };

const char* editedName(Edited which)
{
    static constexpr const char* names[] = {"onPositionEdited", "onRotationEdited", "onShearEdited",
                                            "onScaleEdited"};
    return names[which];
}

void emitEdited(const Node* node, Edited which)
{
    if (EventSignal* event = Singleton<EventManager>::instance()->findFixedEvent(node->handle, editedName(which)))
        event->emit(nullptr);
}

// Once the value is stored (the node's setter already marks the transforms
// and boxes of the node, its subtree and its parents dirty), the body
// follows the node's new world transform.
void afterStore(Component* body)
{
    if (body)
        bodyHook().follow(body);
}

} // namespace

void setBodyFollow(unsigned bodyTypeId, BodyFollow follow)
{
    bodyHook() = BodyHook{bodyTypeId, follow};
}

void clearBodyFollow() { bodyHook() = BodyHook{}; }

BodyFollow bodyFollow() { return bodyHook().follow; }

unsigned bodyTypeId() { return bodyHook().typeId; }

void setNodePosition(Node* node, const glm::vec2& position, bool /*flag*/)
{
    if (!node)
        return;
    Component* body = bodyOf(node);
    node->setPosition(position);
    afterStore(body);
    emitEdited(node, Position);
}

void setNodeRotation(Node* node, float rotation, bool /*flag*/)
{
    if (!node)
        return;
    Component* body = bodyOf(node);
    node->setRotation(rotation);
    afterStore(body);
    emitEdited(node, Rotation);
}

void setNodeShear(Node* node, const glm::vec2& shear, bool /*flag*/)
{
    if (!node)
        return;
    Component* body = bodyOf(node);
    node->setShear(shear);
    afterStore(body);
    emitEdited(node, Shear);
}

void setNodeScale(Node* node, const glm::vec2& scale, bool /*flag*/)
{
    if (!node)
        return;
    Component* body = bodyOf(node);
    node->setScale(scale);
    afterStore(body);
    notifyScaleEdited(node);
}

void notifyScaleEdited(Node* node)
{
    if (!node)
        return;
    emitEdited(node, Scale);
    // By index: a listener may add children while it hears the event.
    for (std::size_t i = 0; i < node->children().size(); ++i)
        notifyScaleEdited(node->children()[i]);
}

Node* instantiateFromTemplate(const char* templateName)
{
    NodeTemplate* nodeTemplate = Singleton<TemplateManager>::instance()->getNodeTemplate(templateName);
    if (!nodeTemplate)
        return nullptr;
    Node* node = nodeTemplate->createObject(nullptr, "level");
    if (node)
        node->setName(nodeTemplate->templateName);
    return node;
}

Component* addComponent(Node* node, unsigned typeId)
{
    if (!node)
        return nullptr;
    Component* component = node->addComponent(typeId, nullptr);
    if (!component)
        return nullptr;
    if (component->info) {
        std::unique_ptr<Component::Def> def(
            Singleton<ComponentManager>::instance()->createDef(component->info->name, component->defaultDef()));
        if (def)
            component->fromDef(def.get(), true);
    }
    node->initComponent(component);
    return component;
}

void removeComponent(Node* node, Component* component)
{
    if (node)
        node->removeComponent(component, true);
}

} // namespace VRN::NodeUtils
