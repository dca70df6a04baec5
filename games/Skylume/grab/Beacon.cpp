/*
 * Implements the beacon, a grabable object trailing a chain of "beaconLink" nodes. At tree build
 * it subscribes to its fire events and contact events and builds the chain; at level load it finds
 * its base category and glows and folds the chain's extension away; at level start it hangs itself
 * on the node "torchSpawnStone". Fire events unfold the extension and hide the glows. A holder
 * gets the "beacon" collision group and its stats colour. The beacon is force-released when the
 * hook drifts too far from the beacon, or when a hit on it or its chain is too hard for the struck
 * body's mass.
 */
#include "grab/Beacon.h"
#include "grab/GrabEvents.h"

#include "bird/BirdNeighbours.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"
#include "grab/Grabber.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/NodeManager.h"
#include "core/TemplateManager.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <string>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Beacon, Grabable, UPDATE_2)

void Beacon::staticInitialise()
{
    // Installs two accessors into BirdNeighbours::beacon: one finding the beacon through the node
    // named "beacon", and one giving its holder.
    BirdNeighbours::beacon.install(_info, {[]() -> const Component* { return Beacon::get(); }, [](const Component& beacon) {
        return static_cast<const Beacon&>(beacon).holder();
    }});
}

namespace {

Box2dBody* bodyOf(Node* node)
{
    return node ? node->getComponent<Box2dBody>() : nullptr;
}

float halfHeight(Node* node)
{
    auto* fixture = node ? node->getComponent<Box2dFixture>() : nullptr;
    // Half of the fixture's height, or 0 for a node without a fixture.
    return fixture ? 0.5f * fixture->size().y : 0.0f;
}

} // namespace

void Beacon::describe(ComponentRows<Beacon>& rows)
{
    rows.settings<&Beacon::m_settings>()
        // Each link is a node with a body, a fixture, a joint and a sprite:
        // a chain of thousands would take the pools the birds are made from.
        .bind<&Settings::linkCount>(PropertyType::u32, "linkCount", "min=0 atMost=64")
        .bind<&Settings::ripOffDistanceFactor>(PropertyType::f32, "ripOffDistanceFactor", "min=0 atLeast=0")
        .bind<&Settings::extensionCount>(PropertyType::u32, "extensionCount", "min=0 atMost=64")
        .bind<&Settings::releasedFallingForce>(PropertyType::f32, "releasedFallingForce")
        .bind<&Settings::maxBurnDecoImpulse>(PropertyType::f32, "maxBurnDecoImpulse", "atLeast=0");
    // The property is bound through its setter, so values set from data pass the same check.
    rows.bind<&Def::chainDensityFactor, &Beacon::chainDensityFactor, &Beacon::setChainDensityFactor>(
            PropertyType::f32, "chainDensityFactor");
    rows.objectTable().readOnly<&Beacon::attachedTo>(PropertyType::symbol, "attachedTo");
}

void Beacon::setChainDensityFactor(float factor)
{
    // It divides the links' density when the beacon is let go.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        VRN_COMPONENT_LOG(Warning, "chainDensityFactor %g must be a positive number; keeping %g", double(factor),
                          double(m_settings.chainDensityFactor));
        return;
    }
    m_settings.chainDensityFactor = factor;
}

void Beacon::init(void* data, InitStage stage)
{
    Grabable::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_hook = nullptr;
        m_glow1 = m_glow2 = nullptr;
        m_chainLength = 0.0f;
        m_baseCategory = 0;
        m_connected = false;
        m_collisionEvent = nullptr;
        // The factor is reset at allocation because the setter only stores accepted values.
        m_settings.chainDensityFactor = Settings().chainDensityFactor;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        // connect(false) first drops any earlier subscription, since connect(true) returns early
        // when already connected.
        m_glow1 = m_glow2 = nullptr;
        connect(false);
        connect(true);
        buildChain();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        auto* base =
            static_cast<Box2dFixture*>(owner->getComponentBySymbol(Box2dFixture::_info.id, Symbolize("baseFixture"), false));
        // setHolderGroup uses this category to pick which of the holder's fixtures join the
        // "beacon" group.
        m_baseCategory = base ? base->collisionCategoryBits() : 0;
        Node* glow1 = owner->getChildBySymbol(Symbolize("glow1"), false);
        Node* glow2 = owner->getChildBySymbol(Symbolize("glow2"), false);
        m_glow1 = glow1 ? glow1->getComponent<SpriteRenderer>() : nullptr;
        m_glow2 = glow2 ? glow2->getComponent<SpriteRenderer>() : nullptr;
        if (m_glow1)
            m_glow1->setSize(glm::vec2(kGlow1Size));
        if (m_glow2)
            m_glow2->setSize(glm::vec2(kGlow2Size));
        // The chain starts folded, with linkCount links hanging from the beacon.
        setExtensionActive(false);
    }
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
    // When the joint node is the beacon itself, the beacon goes onto the anchor; otherwise the
    // hook goes onto the anchor and the beacon sits one unit below it.
    if (Box2dBody* own = body())
        own->setModelPosition(hook == owner ? a : glm::vec2(a.x, a.y - 1.0f));
    if (hook != owner)
        if (Box2dBody* hookBody = bodyOf(hook)) {
            hookBody->setPosition(a);
            hookBody->updateNodeTransformation();
        }
    // The stone grabs the beacon with no offset, so holder() becomes the stone.
    grabber->grabTarget(this, glm::vec2(0.0f), false);
}

void Beacon::deInit()
{
    connect(false);
    m_hook = nullptr;
    m_glow1 = m_glow2 = nullptr;
    Grabable::deInit();
}

void Beacon::connect(bool on)
{
    // Repeated calls with the same value do nothing.
    if (on == m_connected)
        return;
    EventManager* events = Singleton<EventManager>::instance();
    if (!on) {
        m_connected = false;
        NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), GrabEvents::fireStart);
        NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), GrabEvents::fireStop);
        // The stored name is needed here because the owner's path may have changed since
        // connecting.
        NodeEvents::disconnectGlobal(this, m_collisionEvent);
        NodeEvents::disconnectGlobal(this, GrabEvents::chainCollision);
        m_collisionEvent = nullptr;
        return;
    }
    if (!owner)
        return;
    m_connected = true;
    const char* path = NodeEvents::ownerPath(*this);
    NodeEvents::connect<Beacon, &Beacon::fireStart>(this, path, GrabEvents::fireStart);
    NodeEvents::connect<Beacon, &Beacon::fireStop>(this, path, GrabEvents::fireStop);
    // The contact listener's event for all its fixtures names the base fixture.
    m_collisionEvent = Symbolize((std::string(path) + ".baseFixture").c_str());
    NodeEvents::connectGlobal<Beacon, &Beacon::onCollision>(this, m_collisionEvent);
    NodeEvents::connectGlobal<Beacon, &Beacon::onChainCollision>(this, GrabEvents::chainCollision);
    (void)events;
}

void Beacon::buildChain()
{
    // n counts all links. For example, linkCount 8 and extensionCount 4 build 12 links, and link
    // 12 becomes "hook".
    m_chainLength = 0.0f;
    m_hook = nullptr;
    const uint32_t n = m_settings.linkCount + m_settings.extensionCount;
    if (n == 0)
        return;
    TemplateManager* templates = Singleton<TemplateManager>::instance();
    if (!templates->getNodeTemplate("beaconLink")) {
        VRN_COMPONENT_LOG(Warning, "there is no node template \"beaconLink\"; the beacon has no chain");
        return;
    }
    NodeManager* nodes = Singleton<NodeManager>::instance();
    Node* previous = owner;
    for (uint32_t i = 1; i <= n; ++i) {
        Node* link = nodes->createFromTemplate("beaconLink", nullptr, nullptr);
        if (!link)
            return; // logged
        Box2dBody* previousBody = bodyOf(previous);
        Box2dBody* linkBody = bodyOf(link);
        auto* joint = link->getComponent<Box2dRevoluteJoint>();
        if (!previousBody || !linkBody || !joint || !link->getComponent<Box2dFixture>()) {
            // The template lacks one, or a full pool refused it (said by the pool).
            VRN_COMPONENT_LOG(Warning, "link %u has no Box2dBody, Box2dFixture or Box2dRevoluteJoint (the template "
                                       "\"beaconLink\" needs all three, and their pools room); the chain ends after "
                                       "%u links", i, i - 1);
            // A half-built link is destroyed, and the links already built remain as the chain.
            nodes->destroy(link, false);
            return;
        }
        const float hp = halfHeight(previous);
        const float hl = halfHeight(link);
        // Each link starts at the previous body's position, and the joint then holds it in place.
        linkBody->setPosition(previousBody->position());
        if (i == n) {
            if (auto* sprite = link->getComponent<SpriteRenderer>()) {
                // Textures are found by their interned name, not by text.
                sprite->setTexture(FixedSymbolize("torchChainEnd"));
                sprite->setSize(glm::vec2(1.0f));
            }
            link->setName("hook");
            m_hook = link;
        }
        joint->setBodyA(previousBody);
        joint->setBodyB(linkBody);
        joint->setUseGlobalAnchorA(false);
        joint->setUseGlobalAnchorB(false);
        // The joint joins the top of the previous node (half its height up) to the bottom of the
        // new link.
        joint->setAnchorA(glm::vec2(0.0f, hp));
        joint->setAnchorB(glm::vec2(0.0f, -hl));
        joint->createJoint();
        owner->addChild(link->handle);
        link->setParent(owner);
        // The link follows its own body, not the beacon's node.
        link->setUseParentTransform(false);
        linkBody->updateNodeTransformation();
        // Each step adds the previous node's full height. For example, a beacon fixture 1 tall and
        // links 0.5 tall with n=3 give 1 + 0.5 + 0.5 = 2.
        m_chainLength += 2.0f * hp;
        previous = link;
    }
}

void Beacon::setExtensionActive(bool on)
{
    if (!owner)
        return;
    const std::vector<Node*>& children = owner->children();
    const uint32_t n = m_settings.linkCount + m_settings.extensionCount;
    uint32_t k = 0;
    // Jointed children are counted from the end of the list, with k=1 for the last one. For
    // example, with linkCount 8 and extensionCount 4, k 1 to 7 are untouched, k 8 is the junction,
    // k 9 to 12 are toggled, and k 12 joins the beacon while the extension is on.
    for (std::size_t i = children.size(); i-- > 0;) {
        Node* child = children[i];
        auto* joint = child ? child->getComponent<Box2dRevoluteJoint>() : nullptr;
        if (!joint)
            continue;
        ++k;
        if (k == m_settings.linkCount) {
            if (!on) {
                // When folding, the junction link is pinned straight onto the beacon, bypassing
                // the extension links.
                attachChainToBeacon(child, joint);
                continue;
            }
            // Towards the beacon: the next link in the child list, when there
            // is one (without extension links the junction stays on the beacon).
            Node* next = nullptr;
            for (std::size_t j = i; j-- > 0;)
                if (children[j] && children[j]->getComponent<Box2dRevoluteJoint>()) {
                    next = children[j];
                    break;
                }
            if (!next || m_settings.extensionCount == 0)
                continue;
            joint->destroyJoint(false);
            joint->setBodyA(bodyOf(next));
            joint->setUseGlobalAnchorA(false);
            // Anchor A mirrors anchor B. For example, an anchor B of (0, -0.25) gives an anchor A
            // of (0, 0.25) on the next link.
            joint->setAnchorA(-joint->anchorB());
            joint->createJoint();
        } else if (k > m_settings.linkCount) {
            child->setActive(on);
            if (on)
                if (Box2dBody* body = bodyOf(child)) {
                    // Re-enabled links start at the beacon's position.
                    body->setPosition(owner->worldPosition());
                    body->updateNodeTransformation();
                }
            if (k == n) {
                if (on)
                    attachChainToBeacon(child, joint);
                else
                    joint->destroyJoint(false);
            }
        }
    }
}

void Beacon::attachChainToBeacon(Node* link, Box2dRevoluteJoint* joint)
{
    Box2dBody* own = body();
    if (!own || !link || !joint)
        return;
    // The beacon body is moved to the link before the joint is rebuilt, so the joint starts
    // without a gap.
    own->setPosition(link->worldPosition());
    own->updateNodeTransformation();
    joint->destroyJoint(false);
    joint->setBodyA(own);
    joint->setUseGlobalAnchorA(false);
    auto* base =
        static_cast<Box2dFixture*>(owner->getComponentBySymbol(Box2dFixture::_info.id, Symbolize("baseFixture"), false));
    // The anchor sits at the top of the base fixture, scaled by the node. For example, height 2
    // with a y scale of 0.5 gives an anchor of (0, 0.5).
    const float half = base ? 0.5f * base->size().y : halfHeight(owner);
    joint->setAnchorA(glm::vec2(0.0f, half * owner->scale().y));
    joint->createJoint();
}

void Beacon::fireStart(void*)
{
    setExtensionActive(true);
    adaptGlowToFire(true);
}

void Beacon::fireStop(void*)
{
    setExtensionActive(false);
    adaptGlowToFire(false);
}

void Beacon::adaptGlowToFire(bool burning)
{
    // While burning, both glows shrink to size 0 and get alpha 0; otherwise they return to their
    // full size with alpha 1.
    const float a = burning ? 0.0f : 1.0f;
    // Before the glows are found (a fire while the level loads) only the
    // chain changes.
    if (m_glow1)
        m_glow1->setSize(glm::vec2(kGlow1Size * a));
    if (m_glow2)
        m_glow2->setSize(glm::vec2(kGlow2Size * a));
    if (!m_glow1 && !m_glow2)
        return;
    // The glow keeps its RGB, and only the alpha changes.
    const glm::vec4 c = m_glow1 ? m_glow1->blendColor() : m_glow2->blendColor();
    const glm::vec4 colour(c.r, c.g, c.b, a);
    colorize(colour);
}

void Beacon::colorize(const glm::vec4& colour)
{
    for (SpriteRenderer* glow : {m_glow1, m_glow2})
        if (glow)
            glow->setBlendColor(colour);
}

void Beacon::resetColor()
{
    for (SpriteRenderer* glow : {m_glow1, m_glow2})
        if (glow)
            glow->resetMaterial();
}

void Beacon::determineColor()
{
    auto* character = holder() ? holder()->getComponent<PlayableCharacter>() : nullptr;
    // The colour comes from the holder character's "beacon" stats; without a character or stats,
    // the glows get their materials back.
    const SessionManager::CharacterStats* stats =
        character ? Singleton<SessionManager>::instance()->statsOf(character->characterID(), "beacon") : nullptr;
    if (!stats) {
        resetColor();
        return;
    }
    colorize(glm::vec4(stats->colour[0], stats->colour[1], stats->colour[2], stats->colour[3]));
}

void Beacon::setHolderGroup(bool beaconGroup)
{
    if (!holder())
        return;
    for (Component* component : holder()->components()) {
        // Only the holder's fixtures of exactly the Box2dFixture type are considered, and of those
        // only non-sensor ones whose mask includes the base category.
        if (!component || component->info != &Box2dFixture::_info)
            continue;
        auto* fixture = static_cast<Box2dFixture*>(component);
        if (fixture->sensor() || !(fixture->collisionMaskBits() & m_baseCategory))
            continue;
        if (beaconGroup)
            fixture->overrideCollisionGroup("beacon");
        else
            fixture->resetCollisionGroup();
    }
}

void Beacon::playSound(const char* name) const
{
    // Without a sound manager, playSound does nothing.
    if (!Singleton<SoundManager>::exists())
        return;
    // Sounds are filed under their symbols.
    if (Sound* sound = Singleton<SoundManager>::instance()->getFor({this, nullptr}, Symbolize(name)))
        sound->play(nullptr, false);
}

void Beacon::onGrab(Node* newHolder)
{
    Grabable::onGrab(newHolder);
    // The base class runs first, so holder() already names the new holder for the group and
    // colour.
    setHolderGroup(true);
    determineColor();
    playSound("beaconSnatch");
}

void Beacon::onDetach()
{
    // setHolderGroup returns at once without a holder, so it runs before the base class's
    // onDetach.
    setHolderGroup(false);
    playSound("beaconDrop");
    Grabable::onDetach();
}

void Beacon::adaptDensity(bool restore)
{
    Grabable::adaptDensity(restore);
    if (!owner)
        return;
    // For example, with factor 4 the link densities become 4 times higher in one direction and are
    // multiplied by 0.25 in the other. resetMassData lets each body pick up its new density.
    const float f = restore ? 1.0f / m_settings.chainDensityFactor : m_settings.chainDensityFactor;
    for (Node* child : owner->children()) {
        auto* fixture = child ? child->getComponent<Box2dFixture>() : nullptr;
        if (!fixture)
            continue;
        fixture->setDensity(fixture->density() * f);
        if (Box2dBody* body = bodyOf(child))
            body->resetMassData();
    }
}

void Beacon::update(UpdateStage stage)
{
    Grabable::update(stage);
    if (!holder() || !m_hook || !owner)
        return;
    // For example, a chain length of 2 with ripOffDistanceFactor 1.5 releases the beacon once the
    // hook is more than 3 units from the beacon.
    const float d = glm::length(m_hook->worldPosition() - owner->worldPosition());
    if (d > m_chainLength * m_settings.ripOffDistanceFactor)
        forceRelease();
}

void Beacon::checkDetachCollision(b2Contact* contact, Node* node)
{
    if (!contact || !holder())
        return;
    const b2Body* a = contact->GetFixtureA()->GetBody();
    const b2Body* b = contact->GetFixtureB()->GetBody();
    // Hits against static bodies never knock the beacon loose.
    if (a->GetType() == b2_staticBody || b->GetType() == b2_staticBody)
        return;
    if (!contact->IsTouching() || contact->GetManifold()->pointCount < 1)
        return;
    const b2ManifoldPoint& point = contact->GetManifold()->points[0];
    if (!std::isfinite(point.localPoint.x) || !std::isfinite(point.localPoint.y) ||
        !std::isfinite(point.normalImpulse))
        return;
    Box2dBody* own = bodyOf(node);
    const b2Body* struck = own ? own->body() : nullptr;
    // A massless body takes no knock: the division would be meaningless.
    const float mass = struck ? struck->GetMass() : 0.0f;
    if (!(mass > 0.0f))
        return;
    // The knock is the impulse per unit of mass. For example, an impulse of 6 on a mass of 2 gives
    // 3, which releases the beacon when detachCollisionForce is below 3.
    if (point.normalImpulse / mass > Grabable::settings().detachCollisionForce)
        forceRelease();
}

void Beacon::onCollision(void* contact)
{
    // Hits on the beacon are measured against its own body, and hits on the chain against the
    // joint node's body.
    checkDetachCollision(static_cast<b2Contact*>(contact), owner);
}

void Beacon::onChainCollision(void* contact)
{
    checkDetachCollision(static_cast<b2Contact*>(contact), jointNode());
}

Beacon* Beacon::get()
{
    Node* node = Singleton<NodeManager>::instance()->getNamedNode("beacon");
    return node ? node->getComponent<Beacon>() : nullptr;
}

bool Beacon::attachedToStone() const
{
    // A holder with a static body counts as the stone.
    const Box2dBody* body = holder() ? holder()->getComponent<Box2dBody>() : nullptr;
    return body && body->body() && body->body()->GetType() == b2_staticBody;
}

const char* Beacon::attachedTo() const
{
    // This is the read-only "attachedTo" property: the holder's path, or null while the beacon is
    // free.
    return holder() ? holder()->pathName() : nullptr;
}

} // namespace VarnelGames
