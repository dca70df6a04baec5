/*
 * Folds the Pilot's wings while FlyToPosition has direct sight of its target, that target lies
 * within maxDropAngle degrees of straight down, and it is more than MinDropDistance away; every
 * other case unfolds them on each update.
 */
#include "creatures/bird/Drop.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "creatures/bird/FlyToPosition.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Drop, Component, UPDATE_8)

void Drop::describe(ComponentRows<Drop>& rows)
{
    rows.settings<&Drop::m_settings>()
        .bind<&Settings::maxDropAngle>(PropertyType::f32, "maxDropAngle");
}

void Drop::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_flyToPosition = nullptr;
        m_pilot = nullptr;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_flyToPosition = owner->getComponent<FlyToPosition>();
        m_pilot = owner->getComponent<Pilot>();
        if (!m_flyToPosition || !m_pilot)
            VRN_COMPONENT_LOG(Warning, "%s", "needs a FlyToPosition and a Pilot on the node; it never folds");
    }
}

void Drop::deInit()
{
    m_flyToPosition = nullptr;
    m_pilot = nullptr;
    Component::deInit();
}

void Drop::update(UpdateStage)
{
    if (!m_flyToPosition || !m_pilot || !owner)
        return;
    if (!m_flyToPosition->hasDirectSight()) {
        m_pilot->setIsFolding(false);
        return;
    }
    const glm::vec2 d = m_flyToPosition->target() - owner->position();
    const float length = glm::length(d);
    // Written negated so a NaN length also leaves the wings open.
    if (!(length > MinDropDistance)) {
        m_pilot->setIsFolding(false);
        return;
    }
    // Rounding may carry the cosine just past 1.
    const float cosine = std::clamp(-d.y / length, -1.0f, 1.0f);
    // Angle between the offset and straight down (0, -1): (0, -10) gives 0 degrees and folds; (10,
    // -10) gives 45 and, with the default 20, stays open.
    const float angle = std::acos(cosine) * 57.295776f;
    m_pilot->setIsFolding(m_settings.maxDropAngle >= angle);
}

} // namespace VarnelGames
