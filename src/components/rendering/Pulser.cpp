/*
 * Sets the alpha of every RenderBase2D component in the owner's subtree on each render-stage
 * update. The components are found once, at tree-built init, by a recursive walk, and kept as pool
 * handles. Each update resolves every handle, skips those that no longer resolve, and replaces
 * only the alpha of each blend colour.
 */
#include "components/rendering/Pulser.h"

#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"

#include <algorithm>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(Pulser, Component, UPDATE_RENDER)

void Pulser::describe(ComponentRows<Pulser>& rows)
{
    rows.settings<&Pulser::m_settings>().bind<&Settings::frequency>(PropertyType::f32, "frequency");
}

void Pulser::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_renderers.clear();
    else if (stage == INIT_TREE_BUILT)
        collectRenderers();
}

float Pulser::alphaAt(float frequency, float gameTime)
{
    const float t = frequency * gameTime * 6.2831855f;
    const float v = 2.0f * std::sin(23.0f * t) + 5.0f * std::sin(t) + std::sin(53.0f * t);
    // Negative sums clamp to 0, so the light goes out for part of each cycle. At frequency 1 and
    // time 0.25, t=π/2 gives -2 + 5 + 1 = 4, and alpha 4/7 ≈ 0.57.
    return std::max(0.0f, v) / 7.0f;
}

void Pulser::update(UpdateStage)
{
    if (!active())
        return;
    const float alpha = alphaAt(m_settings.frequency, GameClock::get()->currentTime());
    ComponentManager* components = Singleton<ComponentManager>::instance();
    for (PoolHandle handle : m_renderers) {
        // A handle whose component is gone resolves to null and is skipped.
        auto* render = static_cast<RenderBase2D*>(components->resolveHandle(handle));
        if (!render)
            continue;
        glm::vec4 colour = render->blendColor();
        colour.a = alpha;
        render->setBlendColor(colour);
    }
}

void Pulser::collectRenderers()
{
    // A pulser with no owner collects nothing and updates nothing.
    if (owner)
        collectRenderers(owner);
}

void Pulser::collectRenderers(Node* node)
{
    std::vector<Component*> found;
    node->getComponentsThatImplement(&found, RenderBase2D::_info.id);
    for (Component* render : found)
        m_renderers.push_back(render->handle);
    // The list of children is copied before the recursion walks it.
    const std::vector<Node*> children = node->children();
    for (Node* child : children)
        if (child)
            collectRenderers(child);
}

} // namespace VRN
