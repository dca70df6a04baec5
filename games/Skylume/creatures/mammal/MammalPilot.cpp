/*
 * Registers the mammal pilot and publishes its intent as properties: walk direction, forced
 * orientation and jumping come from the Def and stay writable, while the flags set at run time are
 * only readable. Init clears the run-time intent when a pool slot is allocated, and fromDef
 * applies the Def before running the def-applied stage itself.
 */
#include "creatures/mammal/MammalPilot.h"

#include "componentsystem/ComponentRows.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(MammalPilot, Component, 0)

void MammalPilot::describe(ComponentRows<MammalPilot>& rows)
{
    // Each row pairs a Def field with a getter and a setter, so a level value seeds the setting
    // and later writes go through the setter.
    rows.bind<&Def::walkDirection, &MammalPilot::walkDirection, &MammalPilot::setWalkDirection>(PropertyType::i32,
                                                                                                "walkDirection")
        .bind<&Def::forcedOrientation, &MammalPilot::forceOrientation, &MammalPilot::setForceOrientation>(
            PropertyType::i32, "forcedOrientation")
        .bind<&Def::isJumping, &MammalPilot::isJumping, &MammalPilot::setIsJumping>(PropertyType::boolType,
                                                                                    "isJumping");
    // The mammal state machine's transitions read these by the exact names given here, for example
    // "isWalking" and "isDucking", so renaming a row cuts those transitions off.
    rows.objectTable()
        .readOnly<&MammalPilot::isWalking>(PropertyType::boolType, "isWalking")
        .readOnly<&MammalPilot::isDucking>(PropertyType::boolType, "isDucking")
        .readOnly<&MammalPilot::isLying>(PropertyType::boolType, "isLying")
        .readOnly<&MammalPilot::isSitting>(PropertyType::boolType, "isSitting")
        .readOnly<&MammalPilot::isRamming>(PropertyType::boolType, "isRamming")
        .readOnly<&MammalPilot::jumpDirection>(PropertyType::V2f, "jumpDirection");
}

void MammalPilot::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Only the run-time flags and the jump direction are cleared here; the walk direction and
    // forced orientation are left to the Def.
    if (stage == INIT_ALLOCATED) {
        // A reused pool slot must not hand its old intent to a new animal.
        m_settings.isJumping = false;
        m_isDucking = false;
        m_isLying = false;
        m_isSitting = false;
        m_isRamming = false;
        m_jumpDirection = glm::vec2(0.0f, 0.0f);
    }
}

void MammalPilot::fromDef(const Component::Def* def, bool callInit)
{
    // The base gets false, so it applies the Def without starting init; the def-applied stage then
    // runs here, and only when the caller asked for it.
    Component::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

} // namespace VarnelGames
