/*
 * Blinks the render components under its node by switching them inactive and active from a
 * game-time task that calls toggle(true) and plans itself again. The components are collected as
 * handles once the tree is built, with excluded subtrees skipped. start runs number blinks and
 * startFor derives a count from seconds. stop, show and hide cancel the pending switch; there is
 * no per-frame work.
 */
#include "components/rendering/Blink.h"

#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <cmath>
#include <cstring>

namespace VRN {

VRN_REGISTER_COMPONENT(Blink, Component, UPDATE_NONE)

void Blink::describe(ComponentRows<Blink>& rows)
{
    rows.settings<&Blink::m_settings>()
        .bind<&Settings::interval>(PropertyType::V2f, "interval")
        .bind<&Settings::number>(PropertyType::u32, "number")
        .bind<&Settings::excludePaths>(PropertyType::symbolArray, "excludePaths");
    rows.objectTable()
        .writeOnly<&Blink::startFor>(PropertyType::f32, "blink")
        .callback<&Blink::start>("start")
        .callback<&Blink::stop>("stop")
        .callback<&Blink::show>("show")
        .callback<&Blink::hide>("hide");
}

void Blink::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_shown = true;
        m_count = 0;
        m_limit = 0;
        m_renderers.clear();
        m_excluded.clear();
        // The task calls toggle(true). m_hasTask records whether the manager took its handle;
        // without it, every schedule and cancel is skipped.
        auto* task = new Task1(this, &Blink::toggle, true);
        m_task = task->handle();
        m_hasTask = Singleton<TaskManager>::instance()->isValid(m_task);
    } else if (stage == INIT_DEF_APPLIED) {
        m_limit = m_settings.number;
    } else if (stage == INIT_TREE_BUILT) {
        collectRenderers();
    }
}

void Blink::deInit()
{
    Component::deInit();
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_task, true);
    m_hasTask = false;
    m_renderers.clear();
}

bool Blink::intervalUsable()
{
    const glm::vec2& interval = m_settings.interval;
    if (interval.x + interval.y > 0.0f)
        return true;
    VRN_COMPONENT_LOG(Warning, "interval (%g, %g) has no length; not blinking", static_cast<double>(interval.x),
                      static_cast<double>(interval.y));
    return false;
}

void Blink::start()
{
    m_count = 0;
    m_limit = m_settings.number;
    // The first switch comes at once. From shown, number 3 goes hidden, shown (1), hidden, shown
    // (2), hidden, shown (3), then stops, ending shown.
    if (intervalUsable())
        toggle(true);
}

void Blink::startFor(float seconds)
{
    m_count = 0;
    if (!(seconds > 0.0f) || !intervalUsable())
        return;
    // Whole blinks, rounded up: 1 second at (0.1, 0.1) gives 5.
    const float blinks = std::ceil(seconds / (m_settings.interval.x + m_settings.interval.y));
    // Past what the count can reach it blinks as long as it can.
    m_limit = blinks >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(blinks);
    toggle(true);
}

void Blink::stop()
{
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_task, false);
    // Only a hidden state is undone; when shown, the components are not touched.
    if (!m_shown)
        setVisible(true);
}

void Blink::show()
{
    stop();
    setVisible(true);
}

void Blink::hide()
{
    stop();
    setVisible(false);
}

void Blink::switchAll(bool on)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    for (PoolHandle handle : m_renderers)
        if (Component* render = components->resolveHandle(handle))
            render->setActive(on);
}

void Blink::setVisible(bool visible)
{
    m_shown = visible;
    switchAll(visible);
}

void Blink::toggle(bool schedule)
{
    m_shown = !m_shown;
    switchAll(m_shown);
    // Counted only on reaching shown, so a finished run ends visible; a limit of 0 never ends.
    if (m_shown)
        ++m_count;
    if (!schedule)
        return;
    if (m_limit != 0 && m_count >= m_limit)
        return;
    if (m_hasTask) {
        // The delay belongs to the state just entered: shown lasts interval.x and hidden lasts
        // interval.y.
        const float delay = m_shown ? m_settings.interval.x : m_settings.interval.y;
        Singleton<TaskManager>::instance()->addTask(delay, m_task, false, false);
    }
}

void Blink::collectRenderers()
{
    m_excluded.clear();
    m_renderers.clear();
    if (!owner)
        return;
    const char* path = owner->pathName() ? owner->pathName() : "";
    for (const char* entry : m_settings.excludePaths)
        if (entry && *entry)
            m_excluded.push_back(std::string(path) + '.' + entry);
    collectRenderers(owner);
}

void Blink::collectRenderers(Node* node)
{
    const char* path = node->pathName();
    for (const std::string& excluded : m_excluded)
        if (path && excluded == path)
            return;
    std::vector<Component*> found;
    node->getComponentsThatImplement(&found, RenderBase2D::_info.id);
    for (Component* render : found)
        m_renderers.push_back(render->handle);
    const std::vector<Node*> children = node->children();
    for (Node* child : children)
        if (child)
            collectRenderers(child);
}

} // namespace VRN
