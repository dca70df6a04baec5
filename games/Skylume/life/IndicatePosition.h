#pragma once
// Points at a bird that has left the view: its indicator node (an arrow with
// the label "outsideCountdown") stands at the view's edge toward the bird
// while the bird is off the screen, and is hidden otherwise.
#include "componentsystem/ComponentRegistration.h"

#include <string>

namespace VRN {
class BitmapFontLabel;
class Node;
} // namespace VRN

namespace VarnelGames {

class IndicatePosition : public VRN::Component {
    VRN_COMPONENT(IndicatePosition)
public:
    struct Def : VRN::Component::Def {
        std::string indicatorNodeName;
        float edgeMargin = 1.0f;
    };

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    // The label's text; nothing without the label.
    void setCountdownText(const char* text);
    VRN::Node* indicator() const { return m_indicator; }
    bool indicating() const { return m_indicating; }

    std::string indicatorNodeName;
    float edgeMargin = 1.0f;

private:
    void showIndicator(bool on);

    VRN::Node* m_indicator = nullptr;
    VRN::BitmapFontLabel* m_label = nullptr;
    bool m_indicating = false;
};

} // namespace VarnelGames
