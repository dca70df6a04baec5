/*
 * Implements the node actions, the colour action and the node fades. Each stores its node's pool
 * handle and resolves it through the NodeManager on every call, so once the node is gone, steps
 * and triggers do nothing. The To and By actions for position, rotation and scale share one
 * scheme. The constructor and start both sample the node's current value. step writes from + t ×
 * delta (To) or from + t × by (By) through NodeUtils with the edit flag, and reverse resamples.
 * The colour action and the fades collect the subtree's render components once, at construction,
 * through file-level scratch lists. Each fade owns one child sprite action per faded component and
 * forwards start, step, stop and reverse to them.
 */
#include "components/actions/NodeActions.h"

#include "components/actions/SpriteActions.h"
#include "components/rendering/RenderBase2D.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/NodeUtils.h"
#include "core/Singleton.h"

namespace VRN::Actions {

VRN_REGISTER_ACTION(NodeAction)
VRN_REGISTER_ACTION(MoveNodeTo)
VRN_REGISTER_ACTION(MoveNodeBy)
VRN_REGISTER_ACTION(RotateNodeTo)
VRN_REGISTER_ACTION(RotateNodeBy)
VRN_REGISTER_ACTION(ScaleNodeTo)
VRN_REGISTER_ACTION(ScaleNodeBy)
VRN_REGISTER_ACTION(SetNodeColor)
VRN_REGISTER_ACTION(SpriteNodeAction)
VRN_REGISTER_ACTION(FadeNodeTo)
VRN_REGISTER_ACTION(FadeInNode)
VRN_REGISTER_ACTION(FadeOutNode)
VRN_REGISTER_ACTION(SetNodeActive)

namespace {

// Never names a node: generation 0 is never given out.
constexpr PoolHandle NO_NODE = 0;

Node* resolveNode(PoolHandle handle)
{
    // Handle 0 is answered here without asking the manager.
    return handle == NO_NODE ? nullptr : Singleton<NodeManager>::instance()->getNode(handle);
}

// Every render component of the node and its descendants, the node's own
// first.
// The list renderComponents fills, made with the program and reused by every
// call (actions are made on the main thread, one at a time): an action made
// while the level runs allocates nothing for it.
std::vector<Component*> makeRenderScratch()
{
    std::vector<Component*> list;
    // clear keeps the capacity, so a subtree larger than 512 grows the list once and later calls
    // reuse that storage.
    list.reserve(512);
    return list;
}
std::vector<Component*> renderScratch = makeRenderScratch();
// The same for fadedComponents.
std::vector<PoolHandle> makeFadedScratch()
{
    std::vector<PoolHandle> list;
    list.reserve(512);
    return list;
}
std::vector<PoolHandle> fadedScratch = makeFadedScratch();

// The render components of the node's subtree, each one a RenderBase2D;
// valid until the next call.
const std::vector<Component*>& renderComponents(Node* node)
{
    // The list is cleared first, so a null node, or a node without render components, returns an
    // empty list rather than the previous call's result.
    renderScratch.clear();
    if (node)
        node->getComponentsOfChildrenThatImplement(&renderScratch, RenderBase2D::_info.id, true, true);
    return renderScratch;
}

} // namespace

// A null node is stored as NO_NODE, so node() returns null and every step is skipped.
NodeAction::NodeAction(Node* node, float duration, bool editFlag)
    : FiniteTimeAction(duration)
    , m_node(node ? node->handle : NO_NODE)
    , m_editFlag(editFlag)
{
}

Node* NodeAction::node() const
{
    return resolveNode(m_node);
}

// ---- MoveNodeTo / MoveNodeBy ------------------------------------------------------

MoveNodeTo::MoveNodeTo(Node* node, float duration, const glm::vec2& to)
    : MoveNodeTo(node, duration, false, to)
{
}

MoveNodeTo::MoveNodeTo(Node* node, float duration, bool editFlag, const glm::vec2& to)
    : NodeAction(node, duration, editFlag)
    , m_to(to)
{
    if (node)
        m_from = node->position();
    m_delta = m_to - m_from;
}

void MoveNodeTo::start()
{
    FiniteTimeAction::start();
    // The value is sampled again because the node may have moved between construction and start.
    if (Node* target = node())
        m_from = target->position();
    m_delta = m_to - m_from;
}

void MoveNodeTo::step(float t)
{
    FiniteTimeAction::step(t);
    // With from (0, 0), to (10, 4) and t = 0.5, the node goes to (5, 2).
    if (Node* target = node())
        NodeUtils::setNodePosition(target, m_from + t * m_delta, m_editFlag);
}

void MoveNodeTo::reverse()
{
    reversed = !reversed;
    // The old start becomes the target and the current position becomes the new start. Reversed at
    // x = 5 on the way from 0 to 10, the action heads back from 5 to 0 with delta −5.
    m_to = m_from;
    if (Node* target = node())
        m_from = target->position();
    m_delta = m_to - m_from;
}

MoveNodeBy::MoveNodeBy(Node* node, float duration, const glm::vec2& by)
    : MoveNodeBy(node, duration, false, by)
{
}

MoveNodeBy::MoveNodeBy(Node* node, float duration, bool editFlag, const glm::vec2& by)
    : NodeAction(node, duration, editFlag)
    , m_by(by)
{
    if (node)
        m_from = node->position();
}

void MoveNodeBy::start()
{
    FiniteTimeAction::start();
    if (Node* target = node())
        m_from = target->position();
}

void MoveNodeBy::step(float t)
{
    FiniteTimeAction::step(t);
    // From (2, 0) with by (10, 0), the node ends at (12, 0) when t reaches 1.
    if (Node* target = node())
        NodeUtils::setNodePosition(target, m_from + t * m_by, m_editFlag);
}

void MoveNodeBy::reverse()
{
    reversed = !reversed;
    if (Node* target = node())
        m_from = target->position();
    // The offset is negated and applied from the current position. Reversed at (7, 0) with by (10,
    // 0), the action moves toward (−3, 0).
    m_by = -m_by;
}

// ---- RotateNodeTo / RotateNodeBy ----------------------------------------------------

RotateNodeTo::RotateNodeTo(Node* node, float duration, float to)
    : RotateNodeTo(node, duration, false, to)
{
}

RotateNodeTo::RotateNodeTo(Node* node, float duration, bool editFlag, float to)
    : NodeAction(node, duration, editFlag)
    , m_to(to)
{
    if (node)
        m_from = node->rotation();
    m_delta = m_to - m_from;
}

void RotateNodeTo::start()
{
    FiniteTimeAction::start();
    if (Node* target = node())
        m_from = target->rotation();
    // The delta is a plain difference with no wrapping: from 350 to 10 it is −340.
    m_delta = m_to - m_from;
}

void RotateNodeTo::step(float t)
{
    FiniteTimeAction::step(t);
    if (Node* target = node())
        NodeUtils::setNodeRotation(target, m_from + t * m_delta, m_editFlag);
}

void RotateNodeTo::reverse()
{
    reversed = !reversed;
    m_to = m_from;
    if (Node* target = node())
        m_from = target->rotation();
    m_delta = m_to - m_from;
}

RotateNodeBy::RotateNodeBy(Node* node, float duration, float by)
    : RotateNodeBy(node, duration, false, by)
{
}

RotateNodeBy::RotateNodeBy(Node* node, float duration, bool editFlag, float by)
    : NodeAction(node, duration, editFlag)
    , m_by(by)
{
    if (node)
        m_from = node->rotation();
}

void RotateNodeBy::start()
{
    FiniteTimeAction::start();
    if (Node* target = node())
        m_from = target->rotation();
}

void RotateNodeBy::step(float t)
{
    FiniteTimeAction::step(t);
    if (Node* target = node())
        NodeUtils::setNodeRotation(target, m_from + t * m_by, m_editFlag);
}

void RotateNodeBy::reverse()
{
    reversed = !reversed;
    if (Node* target = node())
        m_from = target->rotation();
    m_by = -m_by;
}

// ---- ScaleNodeTo / ScaleNodeBy --------------------------------------------------------

ScaleNodeTo::ScaleNodeTo(Node* node, float duration, const glm::vec2& to)
    : ScaleNodeTo(node, duration, false, to)
{
}

ScaleNodeTo::ScaleNodeTo(Node* node, float duration, bool editFlag, const glm::vec2& to)
    : NodeAction(node, duration, editFlag)
    , m_to(to)
{
    if (node)
        m_from = node->scale();
    m_delta = m_to - m_from;
}

void ScaleNodeTo::start()
{
    FiniteTimeAction::start();
    if (Node* target = node())
        m_from = target->scale();
    m_delta = m_to - m_from;
}

void ScaleNodeTo::step(float t)
{
    FiniteTimeAction::step(t);
    // Both axes are interpolated separately: scale (1, 1) to (2, 3) at t = 0.5 gives (1.5, 2).
    if (Node* target = node())
        NodeUtils::setNodeScale(target, m_from + t * m_delta, m_editFlag);
}

void ScaleNodeTo::reverse()
{
    reversed = !reversed;
    m_to = m_from;
    if (Node* target = node())
        m_from = target->scale();
    m_delta = m_to - m_from;
}

ScaleNodeBy::ScaleNodeBy(Node* node, float duration, const glm::vec2& by)
    : ScaleNodeBy(node, duration, false, by)
{
}

ScaleNodeBy::ScaleNodeBy(Node* node, float duration, bool editFlag, const glm::vec2& by)
    : NodeAction(node, duration, editFlag)
    , m_by(by)
{
    if (node)
        m_from = node->scale();
}

void ScaleNodeBy::start()
{
    FiniteTimeAction::start();
    if (Node* target = node())
        m_from = target->scale();
}

void ScaleNodeBy::step(float t)
{
    FiniteTimeAction::step(t);
    // By adds rather than multiplies. Scale (1, 1) with by (1, 1) ends at (2, 2), and with by
    // (0.5, 0.5) at (1.5, 1.5).
    if (Node* target = node())
        NodeUtils::setNodeScale(target, m_from + t * m_by, m_editFlag);
}

void ScaleNodeBy::reverse()
{
    reversed = !reversed;
    if (Node* target = node())
        m_from = target->scale();
    m_by = -m_by;
}

// ---- SetNodeColor ---------------------------------------------------------------------

SetNodeColor::SetNodeColor(Node* node, float duration, const glm::vec4& color)
    : NodeAction(node, duration, false)
    , m_color(color)
{
    // Handles are stored, not the scratch list's pointers, because the next call overwrites that
    // list. Components added to the subtree later are not coloured.
    for (Component* component : renderComponents(node))
        m_components.push_back(component->handle);
}

void SetNodeColor::start()
{
    FiniteTimeAction::start();
    // The colour is set in one go at start, with no blend across the duration. Handles that no
    // longer resolve are skipped.
    for (PoolHandle handle : m_components) {
        if (RenderBase2D* component = resolveRenderComponent(handle))
            component->setBlendColor(m_color);
    }
}

// ---- SpriteNodeAction and the node fades -------------------------------------------------

SpriteNodeAction::SpriteNodeAction(Node* node, float duration)
    : NodeAction(node, duration, false)
{
}

SpriteNodeAction::~SpriteNodeAction()
{
    // The children were allocated with new by the fade constructors and are owned here.
    for (FiniteTimeAction* action : m_spriteActions)
        delete action;
}

const std::vector<PoolHandle>& SpriteNodeAction::fadedComponents() const
{
    fadedScratch.clear();
    for (Component* component : renderComponents(node())) {
        auto* render = static_cast<RenderBase2D*>(component);
        // Only components that are both active and visible at construction are faded; hidden ones
        // keep their colour and alpha.
        if (render->active() && render->visible())
            fadedScratch.push_back(render->handle);
    }
    return fadedScratch;
}

void SpriteNodeAction::start()
{
    FiniteTimeAction::start();
    for (FiniteTimeAction* action : m_spriteActions)
        action->start();
}

void SpriteNodeAction::step(float t)
{
    FiniteTimeAction::step(t);
    for (FiniteTimeAction* action : m_spriteActions)
        action->step(t);
}

void SpriteNodeAction::stop()
{
    // The parent ends by moving elapsed to the duration rather than by calling
    // FiniteTimeAction::stop, and then each child is stopped.
    m_elapsed = m_duration;
    for (FiniteTimeAction* action : m_spriteActions)
        action->stop();
}

void SpriteNodeAction::reverse()
{
    // Flips the parent's flag and leaves each child to reverse its own values.
    reversed = !reversed;
    for (FiniteTimeAction* action : m_spriteActions)
        action->reverse();
}

FadeNodeTo::FadeNodeTo(Node* node, float duration, const glm::vec4& color)
    : SpriteNodeAction(node, duration)
{
    // Each child gets the parent's duration, so parent and children reach t = 1 on the same step.
    for (PoolHandle handle : fadedComponents())
        m_spriteActions.push_back(new Fade(handle, duration, color));
}

FadeInNode::FadeInNode(Node* node, float duration)
    : SpriteNodeAction(node, duration)
{
    // Targets alpha 1 on each faded component; FadeOutNode differs only in targeting 0.
    for (PoolHandle handle : fadedComponents())
        m_spriteActions.push_back(new FadeAlpha(handle, duration, 1.0f));
}

FadeOutNode::FadeOutNode(Node* node, float duration)
    : SpriteNodeAction(node, duration)
{
    for (PoolHandle handle : fadedComponents())
        m_spriteActions.push_back(new FadeAlpha(handle, duration, 0.0f));
}

// ---- SetNodeActive ----------------------------------------------------------------------

SetNodeActive::SetNodeActive(Node* node, bool active)
    : m_node(node ? node->handle : NO_NODE)
    , m_active(active)
{
}

void SetNodeActive::trigger()
{
    // When the handle resolves to no node, nothing happens.
    if (Node* target = resolveNode(m_node))
        target->setActive(m_active);
}

} // namespace VRN::Actions
