#include "menus/MainMenu.h"

#include "components/rendering/RenderBase2D.h"
#include "components/ui/Knob.h"
#include "components/ui/KnobEvents.h"
#include "components/ui/KnobOption.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "menus/MenuEvents.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>
#include <tinyxml.h>

#include <cctype>
#include <string>
#include <vector>

namespace VarnelGames {

namespace {

void resetSession()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->isMultiplayer = false;
    session->maxPlayers = 1;
    session->mode = SessionManager::Menus;
    session->match = nullptr;
}

int32_t selectedNotch(void* data)
{
    const auto* knob = static_cast<const VRN::Knob*>(data);
    return knob ? knob->selectedNotch : -1;
}

void chooseMode(uint32_t mode, const MatchMode* match, void* screen)
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->mode = mode;
    session->match = match;
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent(MenuEvents::loadNextLevel, screen);
}

VRN::Knob* knobOf(VRN::Node* node)
{
    VRN::Node* child = node ? node->getChildBySymbol(VRN::FixedSymbolize("knob"), false) : nullptr;
    return child ? child->getComponent<VRN::Knob>() : nullptr;
}

// How a screen makes its knob node: its name, and the node template it is
// made by.
using MakeKnob = VRN::Node* (*)(const char* name, const char* templateName);

VRN::Node* knobFromTemplate(const char* name, const char* templateName)
{
    return VRN::Singleton<VRN::NodeManager>::instance()->createFromTemplate(templateName, name, nullptr);
}

// The name of a mode's option node: its level group, the first letter small
// ("domination").
std::string optionName(const MatchMode& mode)
{
    std::string name = mode.name();
    if (!name.empty())
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

// The mode knob: the template's pointer, ring and label, then for each mode
// on the knob, by notch, its option (a node of the template
// "multiplayerModeOption" in the mode's picture) and its caption (one of
// "multiplayerModeCaption"), the knob's notch as the option's id. The knob
// lays the options out round the ring; placeModeCaptions puts the captions
// beside them.
VRN::Node* modeKnob(const char* name, const char* templateName)
{
    // Without its template: none, as any knob (logged).
    if (!VRN::Singleton<VRN::TemplateManager>::instance()->getNodeTemplate(templateName))
        return knobFromTemplate(name, templateName);
    TiXmlElement root("node");
    root.SetAttribute("name", name);
    root.SetAttribute("ref", templateName);
    // The template's own children first, in its order.
    for (const char* part : {"knob", "ring", "label"}) {
        TiXmlElement child("node");
        child.SetAttribute("name", part);
        root.InsertEndChild(child);
    }
    const std::vector<const MatchMode*> modes = MatchMode::onKnob(VRN::Singleton<SessionManager>::instance()->matchModes);
    for (std::size_t notch = 0; notch < modes.size(); ++notch) {
        const MatchMode::KnobFace face = modes[notch]->knobFace();
        const std::string option = optionName(*modes[notch]);
        TiXmlElement node("node");
        node.SetAttribute("name", option.c_str());
        node.SetAttribute("ref", "multiplayerModeOption");
        TiXmlElement picture("SpriteRenderer");
        picture.SetAttribute("frame", static_cast<int>(face.frame));
        node.InsertEndChild(picture);
        TiXmlElement notchOf("KnobOption");
        notchOf.SetAttribute("id", static_cast<int>(notch));
        node.InsertEndChild(notchOf);
        root.InsertEndChild(node);

        TiXmlElement caption("node");
        caption.SetAttribute("name", (option + "Caption").c_str());
        caption.SetAttribute("ref", "multiplayerModeCaption");
        TiXmlElement text("LocalizedLabel");
        text.SetAttribute("text", face.caption);
        caption.InsertEndChild(text);
        root.InsertEndChild(caption);
    }
    return VRN::Singleton<VRN::NodeManager>::instance()->createFromXml(&root, nullptr);
}

// Gap between an option's picture and its caption, in design units.
constexpr float kCaptionGap = 10.0f;

// Each option of the laid-out mode knob at its place on the ring, its caption
// between it and the middle: under the top option, over the others.
void placeModeCaptions(VRN::Node* root)
{
    VRN::Knob* knob = knobOf(root);
    if (!knob)
        return;
    for (VRN::KnobOption* option : knob->options()) {
        VRN::Node* node = option->owner;
        if (!node || !node->givenName())
            continue;
        node->setPosition(option->homePosition);
        const std::string captionName = std::string(node->givenName()) + "Caption";
        const char* symbol = VRN::FindSymbol(captionName.c_str());
        VRN::Node* caption = symbol ? root->getChildBySymbol(symbol, false) : nullptr;
        if (!caption)
            continue;
        const VRN::RenderBase2D* picture = option->renderer();
        const VRN::RenderBase2D* text = caption->getComponentThatImplements<VRN::RenderBase2D>();
        const float pictureHalf = picture ? picture->size().y * 0.5f : 0.0f;
        const float textHalf = text ? text->size().y * 0.5f : 0.0f;
        const glm::vec2 home = option->homePosition;
        // The top option: its caption below it; any other: above.
        const float side = home.y > 0.5f * glm::length(home) ? -1.0f : 1.0f;
        caption->setPosition(glm::vec2(home.x, home.y + side * (pictureHalf + kCaptionGap + textHalf)));
    }
}

// A new knob node in place of the old one; null, the old one kept (logged),
// without its template.
VRN::Node* replaceKnobNode(VRN::Node* old, const char* name, const char* templateName, MakeKnob make)
{
    if (!VRN::Singleton<VRN::TemplateManager>::instance()->getNodeTemplate(templateName)) {
        VRN_LOG(Warning, "MainMenu: no node template \"%s\" to make \"%s\" anew; the old knob stays", templateName,
                name);
        return nullptr;
    }
    VRN::Singleton<VRN::NodeManager>::instance()->destroy(old, true);
    return make(name, templateName);
}

// The knob node of a screen, ready to turn. A knob that closed on its pick
// stays picked and faded out, so a screen the player comes back to gets a
// new one.
VRN::Node* knobNodeToShow(const char* name, const char* templateName, MakeKnob make)
{
    VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
    if (!node)
        return make(name, templateName);
    const VRN::Knob* knob = knobOf(node);
    if (knob && knob->selected())
        if (VRN::Node* fresh = replaceKnobNode(node, name, templateName, make))
            return fresh;
    return node;
}

// Hides the screen's knob. One left by the back button, without a pick,
// would still take a select press while hidden (a knob hears its pad in any
// state), so it is made anew. A picked one is left to the next visit, as
// the pick runs inside its own press.
void putKnobAway(const char* name, const char* templateName, MakeKnob make)
{
    VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
    if (!node)
        return;
    node->setActive(false);
    const VRN::Knob* knob = knobOf(node);
    if (!knob || knob->selected())
        return;
    // Made hidden: a knob no update has pointed yet takes no press.
    if (VRN::Node* fresh = replaceKnobNode(node, name, templateName, make))
        fresh->setActive(false);
}

} // namespace

// ---- Campaign or multiplayer ------------------------------------------------------

MainMenu::MainMenu()
    : MenuState("mainMenu")
{
}

void MainMenu::onEnter()
{
    resetSession();
    VRN::Singleton<VRN::EventManager>::instance()
        ->registerEvent("mainMenuKnob.knob", VRN::KnobEvents::selected)
        ->connectMethod<MainMenu, &MainMenu::onModeSelected>(this);
    createWidgets();
}

void MainMenu::createWidgets()
{
    // A level without the knob shows no menu.
    if (!VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode("mainMenuKnob"))
        return;
    if (VRN::Node* node = knobNodeToShow("mainMenuKnob", "mainMenuKnob", &knobFromTemplate))
        node->setActive(true);
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent("mainMenuKnob.knob", VRN::KnobEvents::fadeIn, this);
}

uint32_t MainMenu::modeOfNotch(int32_t notch)
{
    return notch == 1 ? SessionManager::ToMultiplayerMenu : SessionManager::Campaign;
}

void MainMenu::onModeSelected(void* knob)
{
    chooseMode(modeOfNotch(selectedNotch(knob)), nullptr, this);
}

void MainMenu::onExit()
{
    putKnobAway("mainMenuKnob", "mainMenuKnob", &knobFromTemplate);
    MenuState::onExit();
}

void MainMenu::update()
{
    MenuState::update();
}

// ---- The multiplayer mode ----------------------------------------------------------

MultiplayerModeMenu::MultiplayerModeMenu()
    : MenuState("multiplayerModeMenu")
{
}

void MultiplayerModeMenu::onEnter()
{
    resetSession();
    VRN::Singleton<VRN::EventManager>::instance()
        ->registerEvent("multiplayerModeMenuKnob.knob", VRN::KnobEvents::selected)
        ->connectMethod<MultiplayerModeMenu, &MultiplayerModeMenu::onModeSelected>(this);
    createWidgets();
}

void MultiplayerModeMenu::createWidgets()
{
    VRN::Node* node = knobNodeToShow("multiplayerModeMenuKnob", "multiplayerModeKnob", &modeKnob);
    if (!node)
        return;
    node->setActive(true);
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent("multiplayerModeMenuKnob.knob", VRN::KnobEvents::fadeIn, this);
    placeModeCaptions(node);
}

const MatchMode* MultiplayerModeMenu::modeOfNotch(int32_t notch)
{
    const std::vector<const MatchMode*> modes =
        MatchMode::onKnob(VRN::Singleton<SessionManager>::instance()->matchModes);
    if (modes.empty())
        return nullptr;
    return notch >= 0 && static_cast<std::size_t>(notch) < modes.size() ? modes[static_cast<std::size_t>(notch)]
                                                                          : modes.front();
}

void MultiplayerModeMenu::onModeSelected(void* knob)
{
    const MatchMode* mode = modeOfNotch(selectedNotch(knob));
    if (!mode) {
        VRN_LOG(Warning, "MultiplayerModeMenu: the game has no mode on the mode knob; the campaign is chosen");
        chooseMode(SessionManager::Campaign, nullptr, this);
        return;
    }
    chooseMode(SessionManager::Match, mode, this);
}

void MultiplayerModeMenu::onExit()
{
    putKnobAway("multiplayerModeMenuKnob", "multiplayerModeKnob", &modeKnob);
    MenuState::onExit();
}

void MultiplayerModeMenu::update()
{
    MenuState::update();
}

} // namespace VarnelGames
