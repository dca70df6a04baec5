#pragma once
// Shows a sprite of its node on one global event and hides it on another:
// prompts and signs that answer gameplay events ("pedestalFull" ...). A
// deactivated component hides its sprite and hears neither event.
#include "componentsystem/ComponentRegistration.h"

namespace VRN {
class SpriteRenderer;
}

namespace VarnelGames {

class ShowSprite : public VRN::Component {
    VRN_COMPONENT(ShowSprite)
public:
    struct Settings {
        const char* spriteName = nullptr;
        const char* showEventName = nullptr;
        const char* hideEventName = nullptr;
    };
    struct Def : VRN::Component::Def, Settings {};

    // Stage 3 binds the sprite: the one named, else the node's first.
    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void setActive(bool active) override;

    // Setting a name connects its handler at once (the show handler first
    // when a definition is applied); a bound sprite is hidden when a show
    // event is named.
    void setShowEventName(const char* name);
    const char* showEventName() const { return m_settings.showEventName; }
    void setHideEventName(const char* name);
    const char* hideEventName() const { return m_settings.hideEventName; }

    void show(void*);
    void hide(void*);

    VRN::SpriteRenderer* sprite() const { return m_sprite; }
    const Settings& settings() const { return m_settings; }

private:
    void connectShow(bool on);
    void connectHide(bool on);

    Settings m_settings;
    VRN::SpriteRenderer* m_sprite = nullptr;
};

} // namespace VarnelGames
