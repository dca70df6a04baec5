/*
 * Tracks whether a playable bird is alive, kills it for one of four causes and drives what its
 * death looks like. Handlers connected at level load receive node events (screen entry and exit,
 * ignition, the ruridur kill, leaving death) and a global respawn-indicator event. Every death
 * goes through kill, which withdraws any pending off-screen countdown, marks the bird dead and
 * sends a cause event then the general death event. Two tasks carry timing: the multiplayer
 * off-screen countdown and the burn display. Each update turns death or the remaining countdown
 * into indicator text.
 */
#include "bird/PlayableCharacter.h"
#include "bird/BirdEvents.h"

#include "bird/PlayerInput.h"
#include "session/SessionManager.h"

#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/ResourceKinds.h"
#include "core/properties/PropertyBase.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(PlayableCharacter, Component, UPDATE_8)

namespace {

TaskManager* characterTasks()
{
    return Singleton<TaskManager>::instance();
}

SessionManager* characterSession()
{
    return Singleton<SessionManager>::instance();
}

// A component with a null name matches nothing; otherwise the name must equal one of the given
// names exactly.
bool named(const Component* component, std::initializer_list<const char*> names)
{
    const char* name = component->name();
    if (!name)
        return false;
    for (const char* n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

void spritesOf(Node* node, std::vector<Component*>& out)
{
    // Clears the vector first, so a caller can reuse it; out then holds the SpriteRenderers found
    // under the node.
    out.clear();
    node->getComponentsOfChildren(&out, static_cast<unsigned>(SpriteRenderer::_info.id), true, true);
}

// A component of the node by type name, switched on or off; nothing without one.
void setActiveOf(Node* node, const char* typeName, bool active)
{
    if (Component* component = node->getComponent(typeName, nullptr, true))
        component->setActive(active);
}

} // namespace

void PlayableCharacter::describe(ComponentRows<PlayableCharacter>& rows)
{
    rows.settings<&PlayableCharacter::m_settings>()
        .bind<&Settings::outsideSurvivalTime>(PropertyType::f32, "outsideSurvivalTime",
                                              "step=0.2 min=0 max=10 atLeast=0")
        .bind<&Settings::color>(PropertyType::V4f, "color")
        .bind<&Settings::characterName>(PropertyType::string, "characterName")
        .bind<&Settings::characterRace>(PropertyType::string, "characterRace")
        .bind<&Settings::characterID>(PropertyType::u32, "characterID")
        .bind<&Settings::playerID>(PropertyType::u32, "playerID");
    rows.objectTable()
        .readOnly<&PlayableCharacter::isDead>(PropertyType::boolType, "isDead")
        .writeOnly<&PlayableCharacter::show>(PropertyType::boolType, "show");
}

void PlayableCharacter::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // A reused pool slot starts alive, unspared, without tasks, respawn or indicator; m_shown at
    // -1 means no text is on the indicator yet, so the first real value is written.
    if (stage == INIT_ALLOCATED) {
        m_dead = false;
        m_lastCause = -1;
        m_burning = false;
        m_spared = false;
        m_offscreenTask = TaskManager::invalidHandle;
        m_burnTask = TaskManager::invalidHandle;
        m_respawn = nullptr;
        m_indicator = nullptr;
        m_indicatorChecked = false;
        m_shown = -1;
        m_hasPlaced = false;
    } else if (stage == INIT_DEF_APPLIED) {
        // A single-player bird never dies off the screen.
        if (!characterSession()->isMultiplayer)
            m_settings.outsideSurvivalTime = FLT_MAX;
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Ids from characterCount up have no stats row, so the colour from the def is kept and
        // only a warning is logged.
        if (m_settings.characterID < SessionManager::characterCount) {
            const float* c = characterSession()->stats[m_settings.characterID].colour;
            m_settings.color = glm::vec4(c[0], c[1], c[2], c[3]);
        } else {
            VRN_COMPONENT_LOG(Warning, "characterID %u is not one of the five characters (0 to 4); the colour "
                                       "stays (%g, %g, %g, %g)",
                              m_settings.characterID, m_settings.color.r, m_settings.color.g, m_settings.color.b,
                              m_settings.color.a);
        }
        // Only the plumage is tinted here, at full brightness, in the player's colour; a null name
        // switches off every effect under dynamicEffects.
        tintSprites(1.0f, true);
        showEffects(nullptr, false);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // The off-screen task is made once and reused: fellOutOfCamera schedules it,
        // cancelOffscreen withdraws it, and deInit kills it.
        if (m_offscreenTask == TaskManager::invalidHandle)
            m_offscreenTask = (new Task0(this, &PlayableCharacter::offscreenKill))->handle();
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::cameInsideCamera>(this, path, BirdEvents::onScreen);
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::fellOutOfCamera>(this, path, BirdEvents::offScreen);
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::fireKill>(this, path, BirdEvents::ignition);
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::ruridurKill>(this, path, BirdEvents::ruridurKill);
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::onExitDead>(this, path, BirdEvents::exitDead);
        // A bird that died without passing through the machine's dead state
        // (off the screen) is alive again once its respawn revives it or
        // brings it back.
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::onExitDead>(this, path, BirdEvents::revive);
        NodeEvents::connect<PlayableCharacter, &PlayableCharacter::onExitDead>(this, path, BirdEvents::respawnFinished);
        NodeEvents::connectGlobal<PlayableCharacter, &PlayableCharacter::onIndicatingRespawn>(
            this, BirdEvents::indicatingRespawn);
        // Seconds the fire visuals last before endBurn takes them away.
        m_burnDisplayTime = 2.0f;
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        // Stands in for the level base until it registers its birds itself.
        if (m_settings.characterID < SessionManager::characterCount)
            characterSession()->registerPlayableCharacter(m_settings.characterID, this);
        // Runs after registration, so the bird is placed at its start once the level has started.
        acquireStartPosition();
    }
}

void PlayableCharacter::deInit()
{
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    if (characterTasks()->isValid(m_offscreenTask))
        characterTasks()->kill(m_offscreenTask);
    if (characterTasks()->isValid(m_burnTask))
        characterTasks()->kill(m_burnTask);
    m_offscreenTask = TaskManager::invalidHandle;
    m_burnTask = TaskManager::invalidHandle;
    const uint32_t id = m_settings.characterID;
    // Unregisters only while the registry still points here, so another component already
    // registered for the same id keeps its slot.
    if (id < SessionManager::characterCount && characterSession()->getPlayableCharacter(id) == this)
        characterSession()->registerPlayableCharacter(id, nullptr);
    Component::deInit();
}

bool PlayableCharacter::offscreenPending() const
{
    // isValid covers a handle never made or already killed, which isPending is not asked about.
    return characterTasks()->isValid(m_offscreenTask) && characterTasks()->isPending(m_offscreenTask);
}

void PlayableCharacter::cancelOffscreen()
{
    if (offscreenPending())
        characterTasks()->cancel(m_offscreenTask, false);
}

void PlayableCharacter::raise(const char* name)
{
    // Without an owner the event has no node to go to and nothing is sent.
    if (owner)
        owner->sendEvent(name, this);
}

void PlayableCharacter::kill(int32_t type)
{
    static const char* const causes[] = {BirdEvents::offscreenDeath, BirdEvents::burnDeath, BirdEvents::ruridurDeath,
                                         BirdEvents::suicideDeath};
    // Whatever the cause, a pending off-screen death would be a second one.
    cancelOffscreen();
    m_dead = true;
    m_lastCause = type;
    // Types 0 to 3 index the table (off screen, burn, ruridur, suicide); any other number, the
    // reset value -1 included, sends only the general death event.
    if (type >= 0 && type <= 3)
        raise(causes[type]);
    raise(BirdEvents::death);
}

void PlayableCharacter::offscreenKill()
{
    // Runs when the countdown task completes; a bird dead or spared by then is left alone.
    if (!m_dead && !m_spared)
        kill(Death::Offscreen);
}

void PlayableCharacter::cameInsideCamera(void*)
{
    if (!m_dead)
        cancelOffscreen();
}

void PlayableCharacter::fellOutOfCamera(void*)
{
    // No countdown for a dead or spared bird, outside multiplayer, or before level load made the
    // task; a countdown already running is not restarted, so leaving the camera twice keeps the
    // first deadline.
    if (m_dead || m_spared || !characterSession()->isMultiplayer || !characterTasks()->isValid(m_offscreenTask))
        return;
    if (!offscreenPending())
        characterTasks()->addTask(m_settings.outsideSurvivalTime, m_offscreenTask, false, false);
}

void PlayableCharacter::fireKill(void*)
{
    if (m_dead || m_spared || !owner)
        return;
    burn(true);
    if (Component* burnable = owner->getComponent("Burnable", nullptr, true))
        if (PropertyBase* property = burnable->getProperty("isBurning")) {
            const bool off = false;
            property->setValue(burnable, &off);
        }
    // A burn task still running from an earlier death is killed first, so only the newest burn
    // ends the fire visuals.
    if (characterTasks()->isValid(m_burnTask))
        characterTasks()->kill(m_burnTask);
    m_burnTask = (new Task0(this, &PlayableCharacter::endBurn))->handle();
    characterTasks()->addTask(m_burnDisplayTime, m_burnTask, true, false);
    if (Sound* sound = Singleton<SoundManager>::instance()->getFor({this, nullptr}, FixedSymbolize("birdBurn")))
        sound->play(nullptr, false); // once, not held
    // The kill comes last, so the death events go out with the fire visuals and the burn timer
    // already in place.
    kill(Death::Burn);
}

void PlayableCharacter::endBurn()
{
    // The handle is cleared because the task has completed, so the component holds no handle to a
    // finished task.
    m_burnTask = TaskManager::invalidHandle;
    burn(false);
}

void PlayableCharacter::ruridurKill(void*)
{
    if (!m_dead && !m_spared)
        kill(Death::Ruridur);
}

void PlayableCharacter::onExitDead(void*)
{
    m_dead = false;
    // Connected to three events: leaving the dead state, revive and respawn finished; any one
    // makes the bird alive with no countdown pending.
    cancelOffscreen();
}

void PlayableCharacter::onIndicatingRespawn(void* node)
{
    // The global event carries the node about to respawn; an event for another bird is ignored.
    if (!owner || node != owner)
        return;
    show(false);
    if (m_burning)
        burn(false);
}

void PlayableCharacter::burn(bool burning)
{
    if (!owner)
        return;
    // A burn darkens every sprite but the respawn ones: at t = 0.1 a plumage of colour (1, 0.5,
    // 0.2) becomes (0.1, 0.05, 0.02) and the rest become grey 0.1; t = 1 gives both back.
    tintSprites(burning ? 0.1f : 1.0f, false);
    // A dead bird whose burn ends is hidden rather than shown again in its colours.
    if (!burning && m_dead)
        show(false);
    for (const char* name : {"fireEffect", "smokeEffect", "flickeringGlow"})
        if (Node* child = owner->getChildBySymbol(Symbolize(name), false))
            if (auto* system = child->getComponentThatImplements<ParticleSystem>())
                system->setEnabled(burning);
    setActiveOf(owner, "BirdFlyingMovement", !burning);
    setActiveOf(owner, "BirdFoldMovement", !burning);
    // The random number is drawn on both ignition and extinguishing, whether or not a body is
    // spun.
    const int r = std::rand();
    Box2dBody* body = owner->getComponent<Box2dBody>();
    if (body && body->body() && body->body()->GetType() == b2_dynamicBody) {
        // Only a dynamic body turns: r is scaled to 0..12 of 2147483647 and shifted by 6, so r = 0
        // gives -6 and r at half that gives about 0.
        const float j = float(double(r) / 2147483647.0 * 12.0 - 6.0);
        body->body()->ApplyAngularImpulse(j, true);
    }
    if (auto* torso = static_cast<Box2dFixture*>(
            owner->getComponent("Box2dFixture", Symbolize("torsoMain"), false)))
        torso->setCollisionMask(burning ? "environment" : "player environment beacon creature");
    m_burning = burning;
}

void PlayableCharacter::tintSprites(float t, bool plumageOnly)
{
    if (!owner)
        return;
    std::vector<Component*> sprites;
    spritesOf(owner, sprites);
    // The plumage wears the player's colour under the brightness, so the
    // end of a burn gives it back rather than white.
    const glm::vec4 grey(t, t, t, 1.0f);
    const glm::vec4 plumage(m_settings.color.r * t, m_settings.color.g * t, m_settings.color.b * t, 1.0f);
    for (Component* c : sprites) {
        const bool isPlumage = named(c, {"plumage"});
        // With plumageOnly only the plumage is tinted; otherwise every sprite but the two respawn
        // sprites is, the plumage in its colour and the rest in grey.
        if (isPlumage || (!plumageOnly && !named(c, {"respawnSprite", "respawnBackgroundSprite"})))
            static_cast<RenderBase2D*>(static_cast<SpriteRenderer*>(c))->setBlendColor(isPlumage ? plumage : grey);
    }
}

void PlayableCharacter::show(bool visible)
{
    if (!owner)
        return;
    std::vector<Component*> sprites;
    spritesOf(owner, sprites);
    // The respawn, dash-triangle and charge-glow sprites keep their own visibility.
    for (Component* c : sprites)
        if (!named(c, {"respawnSprite", "respawnBackgroundSprite", "dashTriangleSprite", "chargeDashGlow"}))
            static_cast<RenderBase2D*>(static_cast<SpriteRenderer*>(c))->setVisible(visible);
    // The body switches after the step when the world is locked (a show
    // reached from a contact callback).
    if (Box2dBody* body = owner->getComponent<Box2dBody>())
        body->setActive(visible);
}

void PlayableCharacter::showEffects(const char* name, bool on)
{
    if (!owner)
        return;
    Node* effects = owner->getChildBySymbol(Symbolize("dynamicEffects"), false);
    // With a name only that child of dynamicEffects is switched, without one the whole group; a
    // missing node switches nothing.
    if (effects && name)
        effects = effects->getChildBySymbol(Symbolize(name), false);
    if (!effects)
        return;
    std::vector<Component*> found;
    effects->getComponentsOfChildren(&found, static_cast<unsigned>(ParticleSystem::_info.id), true, true);
    for (Component* c : found)
        static_cast<ParticleSystem*>(c)->setEnabled(on);
    found.clear();
    // Particle systems are enabled or disabled, and the 2D render components under the effects are
    // activated or deactivated to match.
    effects->getComponentsOfChildren(&found, static_cast<unsigned>(RenderBase2D::_info.id), true, true);
    for (Component* c : found)
        c->setActive(on);
}

void PlayableCharacter::acquireStartPosition()
{
    if (!owner)
        return;
    // A petrifier uses the one shared start; otherwise the start name carries the player number,
    // the id itself in ruridur mode and the id plus one elsewhere, so player 0 outside ruridur
    // mode looks for player1startPosition.
    bool petrifier = false;
    if (Component* ruridur = owner->getComponent("Ruridur", nullptr, true))
        if (PropertyBase* property = ruridur->getProperty("isPetrifier"))
            property->getValue(ruridur, &petrifier);
    char name[50];
    if (petrifier)
        std::snprintf(name, sizeof name, "petrifierStartPosition");
    else
        std::snprintf(name, sizeof name, "player%ustartPosition",
                      characterSession()->ruridurMode ? m_settings.playerID : m_settings.playerID + 1u);
    Box2dBody* body = owner->getComponent<Box2dBody>();
    const auto moveTo = [this, body](const glm::vec2& at) {
        if (body)
            body->setModelPosition(at);
        else
            owner->setPosition(at);
    };
    // The position the level gave the bird is kept from the first call only, so a later respawn
    // still falls back to it.
    if (!m_hasPlaced) {
        m_placed = owner->worldPosition();
        m_hasPlaced = true;
    }
    // Fallbacks in order: the named start, then the current spawn point raised by
    // spawnPointHeight, then the level's placement; a bird with kNoPlayer and neither node stays
    // where it is.
    if (Node* start = Singleton<NodeManager>::instance()->getNamedNode(name)) {
        moveTo(start->worldPosition());
    } else if (Node* spawn = s_spawnPoint ? s_spawnPoint->owner : nullptr) {
        moveTo(spawn->worldPosition() + glm::vec2(0.0f, spawnPointHeight));
    } else if (m_settings.playerID != kNoPlayer) {
        // Only a seated bird's start counts: before the level seats it, its
        // player id names no start yet.
        char instead[160];
        std::snprintf(instead, sizeof instead,
                      "no spawn point is current either: the bird starts, and comes back, where the level placed it, "
                      "(%g, %g)",
                      static_cast<double>(m_placed.x), static_cast<double>(m_placed.y));
        ResourceKinds::sayMissing("node", name, {this, nullptr}, instead);
        moveTo(m_placed);
    }
}

void PlayableCharacter::onLoose()
{
    if (!owner)
        return;
    // A bird that has lost stops taking input, and its respawn, if one is set, is called off.
    if (auto* input = owner->getComponent<PlayerInput>())
        input->setActive(false);
    if (m_respawn)
        m_respawn->cancelRespawn();
}

void PlayableCharacter::spare()
{
    // A spared bird ignores every later kill but a suicide, since the other handlers check
    // m_spared.
    m_spared = true;
    cancelOffscreen();
    // A fire can no longer catch the bird (a cold Burnable ignores igniters).
    if (owner)
        if (Component* burnable = owner->getComponent("Burnable", nullptr, true))
            burnable->setActive(false);
    // A countdown called off leaves no number at the indicator.
    if (m_shown >= 0 && m_shown < 100) {
        if (m_indicator)
            m_indicator->setCountdownText(" ");
        m_shown = -1;
    }
}

void PlayableCharacter::update(UpdateStage)
{
    // 100 marks death (shown as X); a pending countdown shows whole seconds rounded up, so 2.3 s
    // left shows 3 and 0.2 s shows 1; -1 means nothing to show.
    int value = -1;
    if (m_dead)
        value = 100;
    else if (offscreenPending())
        value = std::clamp(static_cast<int>(std::ceil(characterTasks()->timeUntilCompletion(m_offscreenTask))), 0, 99);
    // An unchanged value writes nothing, so the text is set only when the number changes.
    if (value < 0 || value == m_shown)
        return;
    // The missing indicator is reported once per component, at the first value worth showing.
    if (!m_indicatorChecked && owner) {
        m_indicatorChecked = true;
        if (!m_indicator)
            VRN_COMPONENT_LOG(Warning, "no IndicatePosition on the node; the off-screen countdown is not shown");
    }
    // Stored even without an indicator, so the same value does not come back here each tick.
    m_shown = value;
    if (!m_indicator)
        return;
    // Two digits at most (the value is clamped to 99); room for any int all the same.
    char text[12];
    if (value == 100)
        std::snprintf(text, sizeof text, "X");
    else
        std::snprintf(text, sizeof text, "%d", value);
    m_indicator->setCountdownText(text);
}

} // namespace VarnelGames
