/*
 * Builds a ring of triangle nodes as children of its node at level load, then puts triangles into
 * the "full" state of their animation state machine as shards come home. Each triangle is found by
 * child index and carries an "animation" child whose state machine and NodeAnimators are driven.
 * The first two children's animation nodes serve as references, so a newly filled triangle's
 * animators are synced with one already running. The first update fills one triangle per shard
 * already in the pedestal, then switches the component off; finalize sets the closing state.
 */
#include "hud/ShardProgressCircle.h"

#include "session/SessionManager.h"

#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "platform/Logger.h"

#include <cmath>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(ShardProgressCircle, Component, UPDATE_4)

void ShardProgressCircle::describe(ComponentRows<ShardProgressCircle>& rows)
{
    rows.settings<&ShardProgressCircle::m_settings>()
        .bind<&Settings::elementTemplate>(PropertyType::objectName, "elementTemplate")
        .bind<&Settings::radius>(PropertyType::f32, "radius", "step=0.25 min=0 max=50 atLeast=0")
        .bind<&Settings::mergeDuration>(PropertyType::f32, "mergeDuration", "step=0.25 min=0 max=50 atLeast=0")
        .bind<&Settings::mergeScale>(PropertyType::f32, "mergeScale", "step=0.5 min=0 max=10");
}

void ShardProgressCircle::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_reference0 = nullptr;
        m_reference1 = nullptr;
        m_filledOnStart = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_filledOnStart = false;
        // These symbols are cached here; animationOf and setTriangleFull symbolize the names
        // themselves when called before this stage.
        m_animationSymbol = Symbolize("animation");
        m_fullSymbol = Symbolize("full");
        // Capacity reserved now lets setTriangleFull refill the list without allocating for up to
        // eight animators.
        m_animators.reserve(AnimatorsAhead);
        buildProgressCircle();
        const std::vector<Node*>& children = owner->children();
        // The references are the node's first two children, found after the ring is built.
        m_reference0 = children.size() > 0 && children[0] ? children[0]->getChildBySymbol(m_animationSymbol, false)
                                                           : nullptr;
        m_reference1 = children.size() > 1 && children[1] ? children[1]->getChildBySymbol(m_animationSymbol, false)
                                                           : nullptr;
        // Fewer than two triangles: filled ones cannot be synchronised.
        if (!m_reference0 || !m_reference1)
            VRN_COMPONENT_LOG(Warning, "fewer than two triangles with an \"animation\" child; filled triangles "
                                       "animate without synchronising");
    }
}

void ShardProgressCircle::buildProgressCircle()
{
    uint32_t n = 3;
    // n starts at 3 and is replaced by the area's configured "shardsInArea", bounded by
    // MaxTriangles.
    LevelValues::configuredCount("shardsInArea", MaxTriangles, n);
    // No name given: the game's own triangle.
    const char* name = m_settings.elementTemplate;
    if (!name || !*name)
        name = "progressTriangle";
    NodeTemplate* element =
        Singleton<TemplateManager>::instance()->getNodeTemplateFor({this, "elementTemplate"}, name, "no ring is built");
    if (!element)
        return;
    constexpr float Pi = 3.14159265358979f;
    // If a creation fails the loop stops, leaving fewer than n triangles.
    for (uint32_t i = 0; i < n; ++i) {
        Node* triangle = element->createObject(nullptr, nullptr);
        if (!triangle)
            return;
        owner->addChild(triangle->handle);
        triangle->setParent(owner);
        // The negative angle lays triangles clockwise, and the added pi/2 puts triangle 0 at the
        // top: with n = 4 and radius 5, triangle 1 has angle -pi/2 and sits at (5, 0).
        const float angle = -2.0f * Pi * static_cast<float>(i) / static_cast<float>(n);
        // Three triangles keep the template's own orientation.
        if (n != 3)
            triangle->setRotation(angle);
        const float radius = m_settings.radius;
        triangle->setPosition(glm::vec2(radius * std::cos(angle + Pi / 2.0f), radius * std::sin(angle + Pi / 2.0f)));
        triangle->setDirty();
        // Triangles start switched off.
        triangle->setActive(false);
    }
}

void ShardProgressCircle::update(UpdateStage)
{
    if (m_filledOnStart)
        return;
    // A returned count past the ring's size is refused index by index in setTriangleFull.
    const uint32_t returned = Singleton<SessionManager>::instance()->numShardsInPedestal();
    for (uint32_t i = 0; i < returned; ++i)
        setTriangleFull(i);
    m_filledOnStart = true;
    // Switching off stops further updates; the flag also guards any update that still arrives.
    setActive(false);
}

uint32_t ShardProgressCircle::triangleCount() const
{
    // Counts every child of the node, so indices and counts assume the children are the triangles.
    return owner ? static_cast<uint32_t>(owner->children().size()) : 0u;
}

Node* ShardProgressCircle::animationOf(uint32_t index) const
{
    Node* triangle = owner && index < owner->children().size() ? owner->children()[index] : nullptr;
    // Null for an index past the children or a triangle with no "animation" child.
    return triangle ? triangle->getChildBySymbol(m_animationSymbol ? m_animationSymbol : Symbolize("animation"), false)
                    : nullptr;
}

void ShardProgressCircle::setTriangleFull(uint32_t index)
{
    if (index >= triangleCount()) {
        VRN_COMPONENT_LOG(Warning, "triangle %u asked to be full, the ring has %u; nothing is filled", index,
                          triangleCount());
        return;
    }
    Node* anim = animationOf(index);
    if (!anim) {
        VRN_COMPONENT_LOG(Warning, "triangle %u has no \"animation\" child; nothing is filled", index);
        return;
    }
    if (auto* machine = anim->getComponentThatImplements<AnimationStateMachine>())
        machine->changeState(m_fullSymbol ? m_fullSymbol : Symbolize("full"));
    // The reference is never the triangle itself: filling triangle 0 syncs with triangle 1, any
    // other with triangle 0. Without a reference animator, the state still changes but nothing is
    // synced.
    Node* referenceNode = anim == m_reference0 ? m_reference1 : m_reference0;
    const NodeAnimator* reference = referenceNode ? referenceNode->getComponent<NodeAnimator>() : nullptr;
    if (!reference)
        return;
    // Into a list sized at load: a return lights its slot without allocating.
    std::vector<Component*>& animators = m_animators;
    // clear keeps the reserved capacity.
    animators.clear();
    anim->getComponents(&animators, static_cast<unsigned>(NodeAnimator::_info.id));
    for (Component* animator : animators)
        static_cast<NodeAnimator*>(animator)->sync(*reference);
}

void ShardProgressCircle::setAllTrianglesState(const char* state)
{
    const char* symbol = Symbolize(state);
    for (uint32_t i = 0; i < triangleCount(); ++i) {
        Node* anim = animationOf(i);
        auto* machine = anim ? anim->getComponentThatImplements<AnimationStateMachine>() : nullptr;
        if (machine)
            machine->changeState(symbol);
    }
}

void ShardProgressCircle::finalize()
{
    setAllTrianglesState("final");
    // Starting at 1 leaves the first triangle active.
    for (uint32_t i = 1; i < triangleCount(); ++i)
        if (Node* triangle = owner->children()[i])
            triangle->setActive(false);
}

} // namespace VarnelGames
