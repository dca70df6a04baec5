#include "grab/Beacon.h"

#include "grab/Grabber.h"

#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/NodeManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Beacon, Grabable, 0)

void Beacon::describe(ComponentRows<Beacon>& rows)
{
    rows.objectTable().readOnly<&Beacon::attachedTo>(PropertyType::symbol, "attachedTo");
}

void Beacon::init(void* data, InitStage stage)
{
    Grabable::init(data, stage);
    // At the start, once every grabber has found its joints.
    if (stage != INIT_LEVEL_STARTED || !owner || holder())
        return;
    Node* stone = Singleton<NodeManager>::instance()->getNamedNode("torchSpawnStone");
    if (!stone)
        return;
    auto* grabber = stone->getComponent<Grabber>();
    Node* anchor = stone->getChildBySymbol(Symbolize("grabAnchor"), false);
    if (!grabber || !anchor) {
        VRN_COMPONENT_LOG(Warning, "the node \"torchSpawnStone\" lacks a Grabber or its child \"grabAnchor\"; "
                                   "the beacon starts free");
        return;
    }
    const glm::vec2 a = anchor->worldPosition();
    Node* hook = jointNode();
    if (Box2dBody* own = body())
        own->setModelPosition(hook == owner ? a : glm::vec2(a.x, a.y - 1.0f));
    if (hook != owner)
        if (auto* hookBody = hook ? hook->getComponent<Box2dBody>() : nullptr)
            hookBody->setPosition(a);
    grabber->grabTarget(this, glm::vec2(0.0f), false);
}

Beacon* Beacon::get()
{
    Node* node = Singleton<NodeManager>::instance()->getNamedNode("beacon");
    return node ? node->getComponent<Beacon>() : nullptr;
}

bool Beacon::attachedToStone() const
{
    const Box2dBody* body = holder() ? holder()->getComponent<Box2dBody>() : nullptr;
    return body && body->body() && body->body()->GetType() == b2_staticBody;
}

const char* Beacon::attachedTo() const
{
    return holder() ? holder()->pathName() : nullptr;
}

} // namespace VarnelGames
