#include "life/SpawnPoint.h"

#include "bird/PlayableCharacter.h"
#include "life/LevelFlowTriggers.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(SpawnPoint, Component, 0)

std::vector<SpawnPoint*> SpawnPoint::s_points;
SpawnPoint* SpawnPoint::s_current = nullptr;

void SpawnPoint::describe(ComponentRows<SpawnPoint>&) {}

void SpawnPoint::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_joined = nullptr;
    } else if (stage == INIT_TREE_BUILT) {
        // The node's trigger sends "onEnter" in the node's scope.
        NodeEvents::rejoin<SpawnPoint, &SpawnPoint::onEnter>(this, m_joined, "onEnter");
    } else if (stage == INIT_LEVEL_LOADED) {
        if (std::find(s_points.begin(), s_points.end(), this) == s_points.end())
            s_points.push_back(this);
        if (!s_current)
            s_current = this;
    }
}

void SpawnPoint::deInit()
{
    NodeEvents::rejoin<SpawnPoint, &SpawnPoint::onEnter>(this, m_joined, nullptr);
    s_points.erase(std::remove(s_points.begin(), s_points.end(), this), s_points.end());
    if (s_current == this)
        s_current = nullptr;
    Component::deInit();
}

void SpawnPoint::onEnter(void* fixture)
{
    Node* bird = triggeringNode(fixture);
    if (bird && bird->getComponent<PlayableCharacter>() && s_current != this)
        s_current = this;
}

Node* SpawnPoint::actual()
{
    return s_current ? s_current->owner : nullptr;
}

void SpawnPoint::jump(int step)
{
    if (s_points.empty())
        return;
    const auto n = static_cast<long>(s_points.size());
    long at = std::find(s_points.begin(), s_points.end(), s_current) - s_points.begin();
    at = at >= n ? 0 : ((at + step) % n + n) % n;
    s_current = s_points[static_cast<std::size_t>(at)];
}

void SpawnPoint::jumpToNext()
{
    jump(1);
}

void SpawnPoint::jumpToPrevious()
{
    jump(-1);
}

} // namespace VarnelGames
