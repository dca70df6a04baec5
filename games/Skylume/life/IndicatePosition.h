#pragma once
// Shows where a bird is while it is out of view: its indicator node (an arrow
// carrying a "pivot" near its tip, an upright "content" and the label
// "outsideCountdown") stands where the line from the view's centre to the
// bird leaves the view shrunk by "screenMargin", in the viewport's pixels,
// its up axis toward the bird. The camera trigger of the same node switches
// it on and off as the bird leaves and enters the view; the respawn does so
// through "active". Switched on, it shows only while the trigger finds no
// part of the bird in a view.
#include "bird/PlayableCharacter.h"
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

#include <string>

namespace VRN {
class CameraTriggered;
class Node;
} // namespace VRN

namespace VarnelGames {

// Registers with the PlayableCharacter of its node, which writes the
// countdown, when the tree is built.
class IndicatePosition : public VRN::Component, public CharacterIndicator {
    VRN_COMPONENT(IndicatePosition)
public:
    struct Settings {
        const char* indicatorNodeName = nullptr;
        float screenMargin = 3.0f;
        // Kept as written; nothing reads it.
        float cntdwnDistance = 40.0f;
        bool useCountdown = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Without an indicator node the component cannot be switched on.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    // Records the name and finds the node (its children once the camera
    // trigger is known), shown or hidden by the trigger's view.
    void setIndicatorNode(const char* name);
    const char* indicatorNodeName() const { return m_settings.indicatorNodeName; }
    // The label's text; nothing without the label.
    void setCountdownText(const std::string& text) override;

    // Handlers of the camera trigger's on- and off-screen events.
    void cameInsideCamera(void*);
    void fellOutOfCamera(void*);

    enum Edge : int { noEdge = -1, topEdge, rightEdge, bottomEdge, leftEdge };
    // The first of the rectangle's edges, tried top, right, bottom, left with
    // bounds included, that the segment from p to c crosses, and at *s the
    // crossing's parameter along p → c.
    static Edge edgeCrossing(glm::vec2 p, glm::vec2 c, float left, float bottom, float right, float top, float* s);

    VRN::Node* indicator() const { return m_indicatorNode; }
    VRN::Node* content() const { return m_contentNode; }
    VRN::Node* countdown() const { return m_outsideCountdownNode; }

    const Settings& settings() const { return m_settings; }

private:
    void showNodes(bool shown);
    // The camera trigger finds some part of the bird in a view.
    bool birdInView() const;

    Settings m_settings;
    PlayableCharacter* m_character = nullptr;
    VRN::CameraTriggered* m_cameraTriggered = nullptr;
    VRN::Node* m_indicatorNode = nullptr;
    VRN::Node* m_contentNode = nullptr;
    VRN::Node* m_outsideCountdownNode = nullptr;
    bool m_noCameraLogged = false;
    bool m_noPivotLogged = false;
};

} // namespace VarnelGames
