#include "life/IndicatePosition.h"

#include "components/NodeEvents.h"
#include "components/logic/CameraTriggered.h"
#include "components/rendering/BitmapFontLabel.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(IndicatePosition, Component, UPDATE_512)

void IndicatePosition::describe(ComponentRows<IndicatePosition>& rows)
{
    rows.bind<&Def::indicatorNodeName, &IndicatePosition::indicatorNodeName, &IndicatePosition::setIndicatorNode>(
            PropertyType::symbol, "indicatorNodeName");
    rows.settings<&IndicatePosition::m_settings>()
        .bind<&Settings::screenMargin>(PropertyType::f32, "screenMargin", "step=0.3 min=0 max=500")
        .bind<&Settings::cntdwnDistance>(PropertyType::f32, "cntdwnDistance", "step=1 min=0 max=500")
        .bind<&Settings::useCountdown>(PropertyType::boolType, "useCountdown");
    rows.objectTable().writeOnly<&IndicatePosition::setCountdownText>(PropertyType::string, "countdownText");
}

void IndicatePosition::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_character = nullptr;
        m_cameraTriggered = nullptr;
        m_indicatorNode = m_contentNode = m_outsideCountdownNode = nullptr;
        m_noCameraLogged = m_noPivotLogged = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_character = owner->getComponent<PlayableCharacter>();
        if (m_character)
            m_character->setIndicator(this);
        m_cameraTriggered = owner->getComponent<CameraTriggered>();
        if (!m_cameraTriggered) {
            VRN_COMPONENT_LOG(Warning, "no CameraTriggered on the node; the indicator is not switched by the view");
            return;
        }
        const char* path = NodeEvents::ownerPath(*this);
        // The view events outlive a bird removed during the level: its
        // connections go with it, not to its slot's next component.
        ownConnections();
        NodeEvents::connect<IndicatePosition, &IndicatePosition::cameInsideCamera>(this, path,
                                                                                  m_cameraTriggered->onScreenEvent());
        NodeEvents::connect<IndicatePosition, &IndicatePosition::fellOutOfCamera>(this, path,
                                                                                 m_cameraTriggered->offScreenEvent());
    } else if (stage == INIT_LEVEL_LOADED) {
        setIndicatorNode(m_settings.indicatorNodeName);
        if (!m_indicatorNode) {
            VRN_COMPONENT_LOG(Warning, "no indicator node \"%s\"; the bird is not pointed at off the screen",
                              m_settings.indicatorNodeName ? m_settings.indicatorNodeName : "");
            setActive(false);
        }
    }
}

void IndicatePosition::deInit()
{
    if (m_character && m_character->indicator() == this)
        m_character->setIndicator(nullptr);
    m_character = nullptr;
    Component::deInit();
}

void IndicatePosition::setIndicatorNode(const char* name)
{
    m_settings.indicatorNodeName = name;
    m_indicatorNode = nullptr;
    if (name && *name) {
        // Every bird of the template carries an indicator of the same name:
        // its own comes first, else a node of the level by that name.
        if (owner)
            if (const char* symbol = FindSymbol(name))
                m_indicatorNode = owner->getChildBySymbol(symbol, true);
        if (!m_indicatorNode)
            m_indicatorNode = Singleton<NodeManager>::instance()->getNamedNode(name);
    }
    m_contentNode = m_outsideCountdownNode = nullptr;
    if (!m_indicatorNode)
        return;
    const char* content = FindSymbol("content");
    const char* countdown = FindSymbol("outsideCountdown");
    m_contentNode = content ? m_indicatorNode->getChildBySymbol(content, false) : nullptr;
    m_outsideCountdownNode = countdown ? m_indicatorNode->getChildBySymbol(countdown, true) : nullptr;
    // Before the camera trigger is known (a definition applied before the
    // tree is built) the node is only recorded.
    if (m_cameraTriggered)
        showNodes(!m_cameraTriggered->insideCamera());
}

void IndicatePosition::showNodes(bool shown)
{
    if (!m_indicatorNode)
        return;
    m_indicatorNode->setActive(shown);
    if (m_contentNode)
        m_contentNode->setActive(shown);
    if (m_outsideCountdownNode)
        m_outsideCountdownNode->setActive(shown && m_settings.useCountdown);
}

bool IndicatePosition::birdInView() const
{
    return m_cameraTriggered && m_cameraTriggered->insideCamera();
}

void IndicatePosition::setActive(bool active)
{
    if (active && !m_indicatorNode)
        return;
    Component::setActive(active);
    // Switched on while its bird is seen (a bird released in view, which
    // the camera trigger then never reports), the indicator waits for the
    // bird to leave.
    showNodes(active && !birdInView());
}

void IndicatePosition::setCountdownText(const std::string& text)
{
    if (!m_outsideCountdownNode)
        return;
    if (auto* label = m_outsideCountdownNode->getComponentThatImplements<BitmapFontLabel>())
        label->setText(text);
}

void IndicatePosition::cameInsideCamera(void*)
{
    setActive(false);
}

void IndicatePosition::fellOutOfCamera(void*)
{
    setActive(true);
}

namespace {

// The marker stands in the view's pixels apart from its bird, but the bird's
// turn mirrors every node of it that does not follow its parent: the drop
// would point away from the bird and the head turn over. Drawn unmirrored.
void unmirror(Node* node)
{
    if (!node)
        return;
    const glm::vec2 scale = node->scale();
    if (scale.x >= 0.0f && scale.y >= 0.0f)
        return;
    node->setScale(glm::vec2(std::fabs(scale.x), std::fabs(scale.y)));
    node->setDirty();
    node->setBoundingBoxDirty(true, true);
}

} // namespace

IndicatePosition::Edge IndicatePosition::edgeCrossing(glm::vec2 p, glm::vec2 c, float left, float bottom,
                                                      float right, float top, float* s)
{
    const glm::vec2 edges[4][2] = {
        {{left, top}, {right - left, 0.0f}},     // top, (L, T) to (R, T)
        {{right, top}, {0.0f, bottom - top}},    // right, (R, T) to (R, B)
        {{left, bottom}, {right - left, 0.0f}},  // bottom, (L, B) to (R, B)
        {{left, bottom}, {0.0f, top - bottom}},  // left, (L, B) to (L, T)
    };
    const glm::vec2 d = c - p;
    for (int k = 0; k < 4; ++k) {
        const glm::vec2 e0 = edges[k][0];
        const glm::vec2 e = edges[k][1];
        const float denominator = d.x * e.y - d.y * e.x;
        if (denominator == 0.0f)
            continue;
        const glm::vec2 w = e0 - p;
        const float along = (w.x * e.y - w.y * e.x) / denominator;
        const float u = (w.x * d.y - w.y * d.x) / denominator;
        if (along >= 0.0f && along <= 1.0f && u >= 0.0f && u <= 1.0f) {
            *s = along;
            return static_cast<Edge>(k);
        }
    }
    return noEdge;
}

void IndicatePosition::update(UpdateStage)
{
    if (!m_indicatorNode || !owner)
        return;
    // Only while no part of the bird is in view: the camera trigger has
    // tested its box in this frame.
    const bool out = !birdInView();
    if (m_indicatorNode->active() != out)
        showNodes(out);
    if (!out)
        return;
    Camera2D* camera = m_cameraTriggered ? m_cameraTriggered->watchedCamera() : nullptr;
    if (!camera)
        camera = Singleton<RenderManager>::instance()->firstActiveCam();
    if (!camera) {
        if (!m_noCameraLogged)
            VRN_COMPONENT_LOG(Warning, "no camera to place the indicator by; it is left where it is");
        m_noCameraLogged = true;
        return;
    }
    const auto& box = camera->boundingBox();
    const float m = m_settings.screenMargin;
    const float left = box.x0 + m, bottom = box.y0 + m, right = box.x1 - m, top = box.y1 - m;
    const glm::vec2 p = owner->worldPosition();
    const glm::vec2 c = camera->position();
    if (left <= p.x && p.x <= right && bottom <= p.y && p.y <= top)
        return;
    float s = 0.0f;
    if (edgeCrossing(p, c, left, bottom, right, top, &s) == noEdge)
        return;
    const glm::vec2 crossing = p + s * (c - p);
    unmirror(m_indicatorNode);
    unmirror(m_contentNode);
    glm::vec2 n = p - c;
    const float length = glm::length(n);
    if (length > 0.0f)
        n /= length;
    m_indicatorNode->setRotation(std::atan2(-n.x, n.y));
    m_indicatorNode->setDirty();
    m_indicatorNode->setPosition(camera->worldToScreen(crossing, false));
    m_indicatorNode->setDirty();
    if (!m_contentNode)
        return;
    Node* pivot = m_indicatorNode->pivot();
    if (!pivot) {
        if (!m_noPivotLogged)
            VRN_COMPONENT_LOG(Warning, "the indicator has \"content\" but no \"pivot\"; the content stays where it is");
        m_noPivotLogged = true;
        return;
    }
    m_contentNode->setPosition(pivot->worldPosition());
    m_contentNode->setDirty();
}

} // namespace VarnelGames
