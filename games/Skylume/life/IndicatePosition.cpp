#include "life/IndicatePosition.h"

#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"

#include <glm/common.hpp>

#include <cmath>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(IndicatePosition, Component, UPDATE_8)

void IndicatePosition::describe(ComponentRows<IndicatePosition>& rows)
{
    rows.bind<&Def::indicatorNodeName, &IndicatePosition::indicatorNodeName>(PropertyType::string,
                                                                             "indicatorNodeName")
        .bind<&Def::edgeMargin, &IndicatePosition::edgeMargin>(PropertyType::f32, "edgeMargin",
                                                               "step=0.1 min=0 max=10");
}

void IndicatePosition::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_indicator = nullptr;
        m_label = nullptr;
        m_indicating = false;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_indicator = nullptr;
        m_label = nullptr;
        if (!indicatorNodeName.empty()) {
            // The bird's own indicator first, else a node of the level.
            m_indicator = owner->getChildBySymbol(Symbolize(indicatorNodeName.c_str()), true);
            if (!m_indicator)
                m_indicator = Singleton<NodeManager>::instance()->getNamedNode(indicatorNodeName.c_str());
        }
        if (!m_indicator) {
            VRN_COMPONENT_LOG(Warning, "no indicator node \"%s\"; the bird is not pointed at off the screen",
                              indicatorNodeName.c_str());
            return;
        }
        if (Node* countdown = m_indicator->getChildBySymbol(Symbolize("outsideCountdown"), true))
            m_label = countdown->getComponentThatImplements<BitmapFontLabel>();
        m_indicating = true;
        showIndicator(false);
    }
}

void IndicatePosition::setCountdownText(const char* text)
{
    if (m_label && text)
        m_label->setText(text);
}

void IndicatePosition::showIndicator(bool on)
{
    if (!m_indicator || on == m_indicating)
        return;
    m_indicating = on;
    std::vector<Component*> renderers;
    m_indicator->getComponentsOfChildren(&renderers, static_cast<unsigned>(RenderBase2D::_info.id), true, true);
    for (Component* c : renderers)
        static_cast<RenderBase2D*>(c)->setVisible(on);
}

void IndicatePosition::update(UpdateStage)
{
    if (!m_indicator || !owner)
        return;
    const Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    if (!camera) {
        showIndicator(false);
        return;
    }
    const glm::vec2 bird = owner->worldPosition();
    const glm::vec2 centre = camera->position();
    const glm::vec2 half = camera->halfExtent();
    const glm::vec2 offset = bird - centre;
    if (!(std::fabs(offset.x) > half.x || std::fabs(offset.y) > half.y)) {
        showIndicator(false);
        return;
    }
    // At the view's edge, on the line from the view's centre to the bird.
    const glm::vec2 inner = glm::max(half - glm::vec2(edgeMargin), glm::vec2(0.0f));
    float scale = 1.0f;
    if (std::fabs(offset.x) > inner.x && offset.x != 0.0f)
        scale = std::fmin(scale, inner.x / std::fabs(offset.x));
    if (std::fabs(offset.y) > inner.y && offset.y != 0.0f)
        scale = std::fmin(scale, inner.y / std::fabs(offset.y));
    const glm::vec2 at = centre + offset * scale;
    Node* parent = m_indicator->parent();
    m_indicator->setPosition(parent && m_indicator->useParentTransform() ? parent->globalToLocal(at) : at);
    m_indicator->setRotation(std::atan2(offset.y, offset.x));
    showIndicator(true);
}

} // namespace VarnelGames
