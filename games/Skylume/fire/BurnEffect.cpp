/*
 * Gives a node its burning look and takes it away again. At level load it connects the owner's
 * ignition and extinction events to burn and extinguish, which both call show. Lighting darkens
 * every sprite below the node, enables the "fireEffect" and "smokeEffect" particle systems,
 * switches the listed components off, spins a dynamic body and moves the fixtures into
 * groupWhileOnFire. Going out undoes each of these except the spin. m_found is scratch space that
 * is emptied before and after each use.
 */
#include "fire/BurnEffect.h"
#include "environment/EnvironmentEvents.h"

#include "bird/BirdEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <box2d/box2d.h>

#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BurnEffect, Component, 0)

namespace {
const char* const kBurnLookEffects[] = {"fireEffect", "smokeEffect"};
// Switched off while the node burns, in this order.
const char* const kBurnLookSwitched[] = {"BirdFlyingMovement", "BirdFoldMovement", "CreatureBrain", "BirdAnimator"};
} // namespace

void BurnEffect::describe(ComponentRows<BurnEffect>& rows)
{
    // groupWhileOnFire is bound as a string row straight into m_settings.
    rows.settings<&BurnEffect::m_settings>().bind<&Settings::groupWhileOnFire>(PropertyType::string,
                                                                               "groupWhileOnFire");
}

void BurnEffect::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Resetting the flag on allocation lets a reused slot warn about an unknown group once more.
    if (stage == INIT_ALLOCATED) {
        m_reportedGroup = false;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Dropping earlier connections first keeps a repeated level-loaded stage from connecting
        // burn and extinguish twice.
        NodeEvents::disconnectAll(this);
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<BurnEffect, &BurnEffect::burn>(this, path, BirdEvents::ignition);
        NodeEvents::connect<BurnEffect, &BurnEffect::extinguish>(this, path, EnvironmentEvents::extinction);
        m_connected = true;
        // Missing parts only cause warnings; show still works without them.
        reportMissingParts();
    }
}

void BurnEffect::deInit()
{
    // Burnt grass goes mid-level; its slot must not keep our connections.
    if (m_connected)
        NodeEvents::disconnectAll(this);
    m_connected = false;
    m_found.clear();
    Component::deInit();
}

void BurnEffect::reportMissingParts()
{
    for (const char* name : kBurnLookEffects)
        if (!owner->getChildBySymbol(Symbolize(name), false))
            VRN_COMPONENT_LOG(Warning, "no child \"%s\"; the burn look goes without it", name);
    auto* body = owner->getComponent<Box2dBody>();
    if (!body || !body->body())
        VRN_COMPONENT_LOG(Warning, "%s", "no body; the burn look goes without spin");
}

bool BurnEffect::groupKnown()
{
    const std::string& group = m_settings.groupWhileOnFire;
    // An empty name counts as known, and so does any name the manager maps to a nonzero group; a
    // zero result is treated as unknown.
    if (group.empty() || Singleton<Box2dManager>::instance()->collisionGroup(group.c_str()) != 0)
        return true;
    if (!m_reportedGroup)
        VRN_COMPONENT_LOG(Warning,
                          "groupWhileOnFire \"%s\" is no collision group of the configuration; the fixtures keep "
                          "their own groups while it burns",
                          m_settings.groupWhileOnFire.c_str());
    // Set after the first warning, so each allocation warns at most once however often the node
    // burns.
    m_reportedGroup = true;
    return false;
}

void BurnEffect::show(bool burning)
{
    if (!owner)
        return;
    // The same vector holds the sprites first and then the fixtures.
    m_found.clear();
    owner->getComponentsOfChildren(&m_found, SpriteRenderer::_info.id, true, true);
    // For example, burning gives a blend colour of (0.1, 0.1, 0.1, 1), and going out restores (1,
    // 1, 1, 1).
    const float c = burning ? kBurntBrightness : 1.0f;
    for (Component* sprite : m_found)
        static_cast<SpriteRenderer*>(sprite)->setBlendColor(glm::vec4(c, c, c, 1.0f));

    for (const char* name : kBurnLookEffects)
        if (Node* child = owner->getChildBySymbol(Symbolize(name), false))
            child->setProperty("ParticleSystem", "enabled", burning);

    // "active" is the opposite of burning, so lighting turns these components off and going out
    // turns them back on.
    for (const char* type : kBurnLookSwitched)
        owner->setProperty(type, "active", !burning);

    m_found.clear();
    owner->getComponents(&m_found, Box2dFixture::_info.id);
    if (burning) {
        // Drawn whatever the body, so the sequence of draws does not depend on it.
        const double r = static_cast<double>(std::rand()) / 2147483647.0;
        // This maps r onto -kSpin..kSpin: r = 0.25 gives 2*6*0.25 - 6 = -3, and r = 0.5 gives 0.
        const float impulse = static_cast<float>(2.0 * kSpin * r - kSpin);
        auto* body = owner->getComponent<Box2dBody>();
        b2Body* b = body ? body->body() : nullptr;
        if (b && b->GetType() == b2_dynamicBody) {
            b->SetAwake(true);
            const float inertia = b->GetInertia();
            // A body with zero inertia is left unspun so nothing is divided by zero. Otherwise
            // dividing the impulse by the inertia gives the change in angular velocity: an impulse
            // of 3 with an inertia of 0.5 adds 6 rad/s.
            if (inertia > 0.0f)
                b->SetAngularVelocity(b->GetAngularVelocity() + impulse / inertia);
        }
        // The group is checked only when there are fixtures, so a node without fixtures never
        // warns.
        if (!m_found.empty() && groupKnown())
            for (Component* fixture : m_found)
                static_cast<Box2dFixture*>(fixture)->overrideCollisionGroup(m_settings.groupWhileOnFire.c_str());
    } else {
        // Every fixture gets its own group back, but the spin is not undone.
        for (Component* fixture : m_found)
            static_cast<Box2dFixture*>(fixture)->resetCollisionGroup();
    }
    // Emptied so no component pointers are kept between calls.
    m_found.clear();
}

} // namespace VarnelGames
