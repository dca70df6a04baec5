/*
 * Keeps a pool of bolt nodes made from a template and arms them one at a time over its node's
 * bounding box. startCycle runs an action sequence of a random wait followed by the spawn task.
 * spawn arms the next bolt if it is free, starts the next wait and moves to the following bolt in
 * turn. The cycle therefore repeats until deInit removes the running sequence and kills the task.
 */
#include "environment/LightningArea.h"

#include "components/geometry/Path.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/TemplateManager.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "environment/Lightning.h"
#include "platform/Logger.h"

#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(LightningArea, Component, 0)

namespace {

float areaDraw() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483647.0); }

TaskManager* areaTasks() { return Singleton<TaskManager>::instance(); }

} // namespace

void LightningArea::describe(ComponentRows<LightningArea>& rows)
{
    // The amount goes through its setter, which bounds it and makes the
    // bolts: each is a node of the bolt's template.
    rows.bind<&Def::amount, &LightningArea::amount, &LightningArea::setAmount>(PropertyType::u32, "amount",
                                                                                "atMost=200");
    rows.settings<&LightningArea::m_settings>()
        .bind<&Settings::templateName>(PropertyType::symbol, "templateName")
        .bind<&Settings::minAngle>(PropertyType::f32, "minAngle")
        .bind<&Settings::maxAngle>(PropertyType::f32, "maxAngle")
        .bind<&Settings::idleDuration>(PropertyType::V2f, "idleDuration", "atLeast=0 ordered=1");
}

void LightningArea::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
        LevelValues::ordered(*this, "minAngle", m_settings.minAngle, "maxAngle", m_settings.maxAngle);
    }
    if (stage == INIT_ALLOCATED) {
        m_settings.amount = 0;
        m_settings.templateName = nullptr;
        m_boltTemplate = nullptr;
        m_cycle = ActionHandle();
        m_spawnTask = 0;
        m_bolts.clear();
        m_nextBolt = 0;
        m_path = nullptr;
        m_warnedArea = false;
        return;
    }
    if (stage != INIT_LEVEL_LOADED || !owner)
        return;
    // The template is looked up before setAmount, which makes no bolts without one.
    m_boltTemplate = Singleton<TemplateManager>::instance()->getNodeTemplateFor(
        {this, "templateName"}, m_settings.templateName, "the area makes no bolts");
    setAmount(m_settings.amount);
    m_path = owner->getComponentThatImplements<Path>();
    if (!m_path)
        VRN_COMPONENT_LOG(Warning, "the area has no Path to outline it; its box is its node's alone");
    // A spawn task still valid from an earlier load is kept, so only one task exists.
    if (!areaTasks()->isValid(m_spawnTask))
        m_spawnTask = (new Task0<LightningArea>(this, &LightningArea::spawn))->handle();
    startCycle();
}

void LightningArea::deInit()
{
    // Removing the cycle and killing the task ensure that no spawn runs after the area is gone.
    if (m_cycle)
        Singleton<ActionManager>::instance()->removeAction(m_cycle);
    m_cycle = ActionHandle();
    if (areaTasks()->isValid(m_spawnTask))
        areaTasks()->kill(m_spawnTask);
    m_spawnTask = 0;
    Component::deInit();
}

void LightningArea::startCycle()
{
    // The wait is drawn between the two ends of idleDuration: (2, 6) with a draw of 0.5 gives 4. A
    // non-finite or negative wait becomes 0.
    const float wait = m_settings.idleDuration.x + (m_settings.idleDuration.y - m_settings.idleDuration.x) * areaDraw();
    auto* cycle = new Actions::Sequence(new Actions::Delay(std::isfinite(wait) && wait > 0.0f ? wait : 0.0f),
                                        new Actions::Task(m_spawnTask, false), nullptr);
    Singleton<ActionManager>::instance()->runAction(cycle);
    m_cycle = ActionHandle(cycle);
}

void LightningArea::destroyBolts()
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    for (PoolHandle bolt : m_bolts)
        if (nodes->isValid(bolt))
            nodes->destroy(nodes->getNode(bolt), false);
    m_bolts.clear();
    m_nextBolt = 0;
}

void LightningArea::setAmount(uint32_t n)
{
    LevelValues::setting(*this, "amount", n);
    m_settings.amount = n;
    // A zero amount or a missing template returns before the pool is touched, so the bolts already
    // made stay.
    if (n == 0 || !m_settings.templateName || !m_boltTemplate)
        return;
    destroyBolts();
    m_bolts.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        Node* bolt = m_boltTemplate->createObject(nullptr, nullptr);
        // The pool can end up shorter than the amount, which is why spawn goes by the pool's size.
        if (!bolt)
            break; // the pool is full, logged
        m_bolts.push_back(bolt->handle);
    }
    m_nextBolt = 0;
}

void LightningArea::spawn()
{
    if (m_settings.amount != 0 && m_nextBolt < m_bolts.size()) {
        Node* node = Singleton<NodeManager>::instance()->getNode(m_bolts[m_nextBolt]);
        Lightning* bolt = node ? node->getComponent<Lightning>() : nullptr;
        // A bolt still striking is skipped for this turn, and the index moves on anyway.
        if (bolt && !bolt->placed() && owner) {
            const Node::Box& box = owner->boundingBox();
            if (box.y1 - box.y0 > 0.0f) {
                bolt->initPosition(box, m_settings.minAngle, m_settings.maxAngle);
            } else if (!m_warnedArea) {
                VRN_COMPONENT_LOG(Warning, "the area's box has no height; no bolt is armed");
                m_warnedArea = true;
            }
        }
    }
    startCycle();
    // Example: with 3 bolts, index 2 wraps to 0.
    if (!m_bolts.empty())
        m_nextBolt = (m_nextBolt + 1) % m_bolts.size();
}

} // namespace VarnelGames
