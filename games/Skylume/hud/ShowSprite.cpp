#include "hud/ShowSprite.h"

#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(ShowSprite, Component, 0)

void ShowSprite::describe(ComponentRows<ShowSprite>& rows)
{
    // The show event before the hide event: applying a definition connects
    // the show handler first.
    rows.settings<&ShowSprite::m_settings>().bind<&Settings::spriteName>(PropertyType::symbol, "spriteName");
    rows.bind<&Def::showEventName, &ShowSprite::showEventName, &ShowSprite::setShowEventName>(PropertyType::symbol,
                                                                                                "showEventName")
        .bind<&Def::hideEventName, &ShowSprite::hideEventName, &ShowSprite::setHideEventName>(PropertyType::symbol,
                                                                                                "hideEventName");
}

namespace {
bool hasName(const char* name) { return name && *name; }
} // namespace

void ShowSprite::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_sprite = nullptr;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        if (hasName(m_settings.spriteName)) {
            m_sprite = static_cast<SpriteRenderer*>(owner->getComponentThatImplements(
                static_cast<unsigned>(SpriteRenderer::_info.id), m_settings.spriteName));
            // A sign that names a sprite the node lacks stays inert.
            if (!m_sprite)
                VRN_COMPONENT_LOG(Warning, "no sprite renderer \"%s\" on the node; the sprite is never shown or hidden",
                                  m_settings.spriteName);
        } else {
            m_sprite = owner->getComponentThatImplements<SpriteRenderer>();
        }
        // Activation and the show event's setting came before the sprite was
        // bound: a sign waiting for its event starts hidden.
        if (m_sprite && (!active() || hasName(m_settings.showEventName)))
            m_sprite->setVisible(false);
    }
}

void ShowSprite::deInit()
{
    connectShow(false);
    connectHide(false);
    m_sprite = nullptr;
    Component::deInit();
}

void ShowSprite::connectShow(bool on)
{
    if (!hasName(m_settings.showEventName))
        return;
    EventSignal* signal = Singleton<EventManager>::instance()->getEvent(m_settings.showEventName);
    if (on)
        signal->connectMethod<ShowSprite, &ShowSprite::show>(this);
    else
        signal->disconnect(this);
}

void ShowSprite::connectHide(bool on)
{
    if (!hasName(m_settings.hideEventName))
        return;
    EventSignal* signal = Singleton<EventManager>::instance()->getEvent(m_settings.hideEventName);
    if (on)
        signal->connectMethod<ShowSprite, &ShowSprite::hide>(this);
    else
        signal->disconnect(this);
}

void ShowSprite::setShowEventName(const char* name)
{
    // The old event is left, unless the hide handler shares it (one
    // connection per listener and event).
    if (m_settings.showEventName != m_settings.hideEventName)
        connectShow(false);
    m_settings.showEventName = hasName(name) ? name : nullptr;
    if (!m_settings.showEventName)
        return;
    // An inactive sign hears nothing until it is switched on.
    if (active())
        connectShow(true);
    if (m_sprite)
        m_sprite->setVisible(false);
}

void ShowSprite::setHideEventName(const char* name)
{
    if (m_settings.hideEventName != m_settings.showEventName)
        connectHide(false);
    m_settings.hideEventName = hasName(name) ? name : nullptr;
    if (active())
        connectHide(true);
}

void ShowSprite::show(void*)
{
    if (m_sprite)
        m_sprite->setVisible(true);
}

void ShowSprite::hide(void*)
{
    if (m_sprite)
        m_sprite->setVisible(false);
}

void ShowSprite::setActive(bool active)
{
    Component::setActive(active);
    if ((!active || hasName(m_settings.showEventName)) && m_sprite)
        m_sprite->setVisible(false);
    if (!active) {
        connectShow(false);
        connectHide(false);
    } else {
        // A listener has one connection per event: with one event for both,
        // the handler connected first is the one that stays.
        connectHide(true);
        connectShow(true);
    }
}

} // namespace VarnelGames
