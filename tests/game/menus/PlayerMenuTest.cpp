// The menu screens in the front end (level 0) on the fake clock: the main
// menu's notch table, the mode knob made of the game's modes, and the player
// menu with a chosen number of attached pads (the keyboard pad counts as
// one): locking, exclusive birds, the help cycle, completion into the
// session's participants.
#include "support/LevelHarness.h"
#include "support/LogCapture.h"

#include "audio/SoundManager.h"
#include "components/rendering/LocalizedLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteRendererBase.h"
#include "components/ui/Knob.h"
#include "components/ui/KnobOption.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "frame/MainMenuLevel.h"
#include "menus/MenuEvents.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"
#include "graphics/Texture.h"
#include "menus/MainMenu.h"
#include "menus/PlayerMenu.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "platform/sound/Audio.h"
#include "resources/LocalizedString.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

TEST(MenuScreens, TheMainMenusNotchesSetTheSessionMode)
{
    const struct {
        int32_t notch;
        uint32_t mode;
    } cases[] = {
        {0, SessionManager::Campaign},
        {1, SessionManager::ToMultiplayerMenu},
        {2, SessionManager::Campaign},
        {3, SessionManager::Campaign},
        {-1, SessionManager::Campaign},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainMenu::modeOfNotch(c.notch), c.mode) << c.notch;
}

struct Counter {
    explicit Counter(const char* name)
    {
        Singleton<EventManager>::instance()->registerEvent(name)->connectMethod<Counter, &Counter::on>(this);
    }
    ~Counter()
    {
        if (Singleton<EventManager>::exists())
            Singleton<EventManager>::instance()->disconnectReceiver(this);
    }
    void on(void*) { ++count; }
    int count = 0;
};

class PlayerMenuScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<SessionManager>::instance()->init();
        pads = run.plugKeyboardPad();
        ASSERT_TRUE(run.loadLevel(0u));
        level = dynamic_cast<MainMenuLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override { Singleton<GamePadHandler>::instance()->setBackend(nullptr); }

    // Attaches scripted pads until `count` pads (the keyboard's included)
    // are attached.
    void attach(unsigned count)
    {
        while (channels.size() + 1 < count) {
            const unsigned pad = pads->plug(0x054C, 616, 17, 43);
            for (unsigned axis = Joy::PressureUp; axis <= Joy::PressureLeft; ++axis)
                pads->setAxis(pad, axis, -1.0f);
            channels.push_back(pad);
        }
        for (unsigned i = 0; i < GamePadHandler::kDetectInterval + 2; ++i)
            run.frame();
        ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), count);
    }
    // The game's mode of that name (its level group).
    static const MatchMode* modeNamed(const char* name)
    {
        for (const MatchMode* mode : session()->matchModes)
            if (std::string(mode->name()) == name)
                return mode;
        ADD_FAILURE() << "no mode " << name;
        return nullptr;
    }
    // Opens the player menu for the mode, as the mode menu's choice does.
    PlayerMenu* open(const char* mode)
    {
        level->menu().changeState(FixedSymbolize("multiplayerModeMenu"));
        session()->mode = SessionManager::Match;
        session()->match = modeNamed(mode);
        level->onLoadNextLevel(nullptr);
        EXPECT_STREQ(level->menu().currentStateName(), "playerMenu");
        return static_cast<PlayerMenu*>(level->menu().getState(FixedSymbolize("playerMenu")));
    }
    void seconds(double s)
    {
        const int frames = static_cast<int>(s * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i)
            run.frame();
    }
    static KnobOption* option(const char* knob, int32_t id)
    {
        Node* node = LevelHarness::node(knob);
        std::vector<Component*> found;
        if (node)
            node->getComponentsOfChildrenThatImplement(&found, static_cast<unsigned>(KnobOption::_info.id), true, true);
        for (Component* component : found)
            if (static_cast<KnobOption*>(component)->id() == id)
                return static_cast<KnobOption*>(component);
        return nullptr;
    }
    static bool active(const char* name)
    {
        Node* node = LevelHarness::node(name);
        return node && node->active();
    }
    static SessionManager* session() { return Singleton<SessionManager>::instance(); }

    LevelHarness run{LevelHarness::Backend::Recording};
    Gamepad::ScriptedGamepadBackend* pads = nullptr;
    std::vector<unsigned> channels;
    MainMenuLevel* level = nullptr;
};

TEST_F(PlayerMenuScreen, OnePadInTagIsRemindedAndRefusedUntilASecondArrives)
{
    attach(1);
    PlayerMenu* menu = open("Tag");
    ASSERT_NE(menu, nullptr);
    seconds(3.1);
    EXPECT_TRUE(active("connectGamepadsReminder"));
    EXPECT_TRUE(menu->selection.locked);
    EXPECT_FALSE(menu->selection.selectCharacter(0, 1));
    EXPECT_EQ(menu->selection.characters[0], -1);
    EXPECT_FALSE(menu->selection.helpShown);

    attach(2);
    seconds(3.1);
    EXPECT_FALSE(active("connectGamepadsReminder"));
    EXPECT_FALSE(menu->selection.locked);
    EXPECT_TRUE(menu->selection.helpShown);
    EXPECT_TRUE(active("player1Knob"));
    EXPECT_TRUE(active("player2Knob"));
    EXPECT_FALSE(active("player3Knob"));
    EXPECT_TRUE(active("helppanel1"));

    // The pointer and the ring take the colour of the bird under the pointer.
    run.frame();
    Knob* knob = menu->selection.knobOf(0);
    ASSERT_NE(knob, nullptr);
    ASSERT_GE(knob->currentNotch, 0);
    ASSERT_LT(knob->currentNotch, 5);
    const float* c = session()->stats[knob->currentNotch].colour;
    auto* ring = LevelHarness::node("player1Knob.ring")->getComponentThatImplements<RenderBase2D>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->blendColor(), glm::vec4(c[0], c[1], c[2], c[3]));

    // A notch past the fifth bird (a knob with more options) colours nothing.
    const glm::vec4 before = ring->blendColor();
    knob->currentNotch = 9;
    menu->selection.colourKnobs();
    EXPECT_EQ(ring->blendColor(), before);

    // Menu sound names are cut to their 20 bytes.
    menu->playMenuSound("aNameLongerThanTheBuffer", 4);
    menu->playMenuSound("select", 4294967295u);
}

// Each knob is captioned with its player's number, through the translation
// of "Player %d", and building the captions reports no text as unfit for
// its arguments.
TEST_F(PlayerMenuScreen, EachKnobIsCaptionedWithItsPlayersNumberWithoutAFormatWarning)
{
    clearFormatReports();
    LogCapture log;
    attach(2);
    open("Tag");
    seconds(3.2);
    for (const auto& [knob, caption] : {std::pair{"player1Knob.label", "Player 1"}, {"player2Knob.label", "Player 2"}}) {
        Node* node = LevelHarness::node(knob);
        ASSERT_NE(node, nullptr) << knob;
        auto* label = node->getComponentThatImplements<LocalizedLabel>();
        ASSERT_NE(label, nullptr) << knob;
        EXPECT_EQ(label->text(), caption);
    }
    EXPECT_FALSE(log.contains("does not fit its arguments")) << log.text();
}

// Each of a knob's five birds is a picture of its own (its frame of a sheet
// of several), not one shared silhouette: the options' own blend colours
// are the knob's greys and white, so no tint could tell them apart.
TEST_F(PlayerMenuScreen, TheFiveBirdsShowFivePortraits)
{
    attach(2);
    open("Tag");
    seconds(3.2);
    std::set<std::pair<const Texture*, uint32_t>> pictures;
    for (int32_t id = 0; id < 5; ++id) {
        KnobOption* bird = option("player1Knob", id);
        ASSERT_NE(bird, nullptr) << id;
        auto* sprite = static_cast<SpriteRendererBase*>(
            bird->owner->getComponentThatImplements(static_cast<unsigned>(SpriteRendererBase::_info.id)));
        ASSERT_NE(sprite, nullptr) << id;
        ASSERT_NE(sprite->textureObject(), nullptr) << id;
        EXPECT_GT(sprite->textureObject()->frames.size(), 1u) << sprite->texture();
        pictures.insert({sprite->textureObject(), sprite->frameQuad()});
    }
    EXPECT_EQ(pictures.size(), 5u);
}

// The texts of the screen stand apart: the help panels' first pages (one on
// each half of the screen) overlap neither each other nor a knob, and stay
// on the screen.
TEST_F(PlayerMenuScreen, TheHelpTextsOverlapNeitherEachOtherNorAKnob)
{
    attach(2);
    open("Tag");
    seconds(3.2);
    ASSERT_TRUE(active("helppanel1"));
    std::vector<Node::Box> texts;
    for (const char* name : {"helppanel1", "helppanel2"}) {
        Node* panel = LevelHarness::node(name);
        auto* label = static_cast<LocalizedLabel*>(panel->getComponentThatImplements(
            static_cast<unsigned>(LocalizedLabel::_info.id), FixedSymbolize("panel0")));
        ASSERT_NE(label, nullptr) << name;
        const glm::vec2 half = label->size() * 0.5f;
        const glm::vec2 at = panel->position();
        texts.push_back(Node::Box(at.x - half.x, at.y - half.y, at.x + half.x, at.y + half.y));
        SCOPED_TRACE(name);
        EXPECT_GT(half.x, 0.0f);
        EXPECT_GE(texts.back().x0, 0.0f);
        EXPECT_LE(texts.back().x1, 1920.0f);
    }
    EXPECT_FALSE(texts[0].intersects(texts[1]));
    for (const char* knob : {"player1Knob", "player2Knob"})
        for (const Node::Box& text : texts)
            EXPECT_FALSE(text.intersects(LevelHarness::node(knob)->boundingBox())) << knob;
}

// Escape on a knob that holds a pick takes the pick back and stays; on a
// knob without one it leaves for the mode knob.
TEST_F(PlayerMenuScreen, EscapeTakesAPickBackBeforeItLeavesTheMenu)
{
    attach(2);
    PlayerMenu* menu = open("Tag");
    seconds(4.5); // the detection shows the knobs, which fade in for a second
    auto press = [&](Key::Code key) {
        run.keyDown(key);
        seconds(0.1);
        run.keyUp(key);
        seconds(0.6); // the knob's lock after a pick or a withdrawal
    };
    // The keyboard pad lists after the scripted pad: its knob is slot 1's.
    press(Key::Space);
    ASSERT_TRUE(menu->selection.selected[1]);
    press(Key::Escape);
    EXPECT_STREQ(level->menu().currentStateName(), "playerMenu");
    EXPECT_FALSE(menu->selection.selected[1]);
    EXPECT_EQ(menu->selection.characters[1], -1);
    press(Key::Escape);
    EXPECT_STREQ(level->menu().currentStateName(), "multiplayerModeMenu");
}

// The help pages take turns: each stays 6 s, a change takes 0.2 s, the
// cycle 18.6 s, the first page shown being "panel1".
TEST_F(PlayerMenuScreen, TheHelpPagesCycleEvery18Point6Seconds)
{
    attach(2);
    open("Tag");
    // Detection runs on the level's 3 s beat; wait for the unlock.
    PlayerMenu* menu = static_cast<PlayerMenu*>(level->menu().getState(FixedSymbolize("playerMenu")));
    while (!menu->selection.helpShown)
        run.frame();
    const double start = GameClock::get()->currentTime();
    Node* panel = LevelHarness::node("helppanel1");
    ASSERT_NE(panel, nullptr);
    auto alpha = [panel](const char* page) {
        auto* art = static_cast<RenderBase2D*>(
            panel->getComponentThatImplements(static_cast<unsigned>(RenderBase2D::_info.id), FixedSymbolize(page)));
        return art ? art->blendColor().a : -1.0f;
    };
    auto at = [&](double t) {
        while (GameClock::get()->currentTime() - start < t)
            run.frame();
    };
    const struct {
        double t;
        float p0, p1, p2;
    } samples[] = {
        {3.0, 0, 1, 0}, {9.3, 0, 0, 1}, {15.5, 1, 0, 0}, {21.6, 0, 1, 0},
    };
    for (const auto& s : samples) {
        at(s.t);
        SCOPED_TRACE(s.t);
        EXPECT_NEAR(alpha("panel0"), s.p0, 0.02f);
        EXPECT_NEAR(alpha("panel1"), s.p1, 0.02f);
        EXPECT_NEAR(alpha("panel2"), s.p2, 0.02f);
    }
}

TEST_F(PlayerMenuScreen, ThreePadsCompleteIntoTheSessionOnce)
{
    attach(3);
    PlayerMenu* menu = open("Tag");
    seconds(3.1);
    EXPECT_TRUE(active("player3Knob"));
    Counter next(MenuEvents::loadNextLevel);
    PlayerSelection& s = menu->selection;
    EXPECT_TRUE(s.selectCharacter(0, 2));
    EXPECT_TRUE(s.selectCharacter(1, 0));
    EXPECT_FALSE(s.finished) << "every attached pad chooses, not only the minimum two";
    EXPECT_EQ(next.count, 0);
    EXPECT_TRUE(s.selectCharacter(2, 4));
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(next.count, 1);
    EXPECT_EQ(session()->numPlayers, 3u);
    EXPECT_EQ(session()->participants[0], 2u);
    EXPECT_EQ(session()->participants[1], 0u);
    EXPECT_EQ(session()->participants[2], 4u);
    EXPECT_FALSE(s.unselectCharacter(0)) << "no withdrawal once finished";
    EXPECT_EQ(session()->participants[0], 2u);
    seconds(10.3);
    LevelState* current = Singleton<GameStateManager>::instance()->currentLevel();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::string(current->name).rfind("Tag.", 0), 0u) << current->name;
}

TEST_F(PlayerMenuScreen, ABirdIsHeldByOnePlayerAndFreedByWithdrawing)
{
    attach(3);
    PlayerMenu* menu = open("Tag");
    seconds(3.1);
    PlayerSelection& s = menu->selection;
    Audio::Output* out = Singleton<SoundManager>::instance()->system()->output();
    out->clearJournal();
    EXPECT_TRUE(s.selectCharacter(0, 1));
    EXPECT_TRUE(out->hasPlayed("menu_select_0")) << "each slot's own sound";
    EXPECT_FALSE(option("player2Knob", 1)->enabled());
    EXPECT_FALSE(option("player3Knob", 1)->enabled());
    EXPECT_TRUE(option("player2Knob", 0)->enabled());
    EXPECT_FALSE(s.selectCharacter(1, 1)) << "taken";
    EXPECT_TRUE(out->hasPlayed("menu_NA_1"));
    EXPECT_FALSE(out->hasPlayed("defaultSound"));
    EXPECT_EQ(s.characters[1], -1);
    EXPECT_TRUE(s.unselectCharacter(0));
    EXPECT_TRUE(option("player2Knob", 1)->enabled());
    EXPECT_TRUE(option("player3Knob", 1)->enabled());
    EXPECT_TRUE(s.selectCharacter(1, 1));
}

// The mode knob holds an option for each mode on it, in the order of their
// places, each in its mode's picture with its caption beside it: the three
// modes of the game where the menu has always shown them. Each notch chooses
// its mode; a notch past them the first.
TEST_F(PlayerMenuScreen, TheModeKnobListsTheGamesModesInNotchOrder)
{
    level->menu().changeState(FixedSymbolize("multiplayerModeMenu"));
    seconds(1.2);
    Node* knob = LevelHarness::node("multiplayerModeMenuKnob");
    ASSERT_NE(knob, nullptr);
    const struct {
        const char* mode;
        const char* node;
        uint32_t frame;
        glm::vec2 at;
        const char* caption;
        glm::vec2 captionAt;
    } notches[] = {
        {"Domination", "domination", 0, {0.0f, 211.0f}, "Domination", {0.0f, 132.5f}},
        {"Tag", "tag", 1, {182.73f, -105.5f}, "Tag", {182.73f, -27.0f}},
        // The language table breaks the long caption in two lines ("\\n").
        {"King", "king", 2, {-182.73f, -105.5f}, "King of\\nthe Beacon", {-182.73f, -8.5f}},
    };
    std::vector<Component*> options;
    knob->getComponentsOfChildrenThatImplement(&options, static_cast<unsigned>(KnobOption::_info.id), true, true);
    ASSERT_EQ(options.size(), std::size(notches));
    for (std::size_t notch = 0; notch < std::size(notches); ++notch) {
        const auto& n = notches[notch];
        SCOPED_TRACE(n.mode);
        ASSERT_NE(MultiplayerModeMenu::modeOfNotch(static_cast<int32_t>(notch)), nullptr);
        EXPECT_STREQ(MultiplayerModeMenu::modeOfNotch(static_cast<int32_t>(notch))->name(), n.mode);
        Node* node = knob->getChildBySymbol(FindSymbol(n.node), false);
        ASSERT_NE(node, nullptr);
        auto* option = node->getComponent<KnobOption>();
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->id(), static_cast<int32_t>(notch));
        EXPECT_NEAR(option->homePosition.x, n.at.x, 0.01f);
        EXPECT_NEAR(option->homePosition.y, n.at.y, 0.01f);
        auto* picture = node->getComponentThatImplements<SpriteRendererBase>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->frame(), n.frame);
        Node* caption = knob->getChildBySymbol(FindSymbol((std::string(n.node) + "Caption").c_str()), false);
        ASSERT_NE(caption, nullptr);
        auto* label = caption->getComponentThatImplements<LocalizedLabel>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), n.caption);
        EXPECT_NEAR(caption->position().x, n.captionAt.x, 0.01f);
        EXPECT_NEAR(caption->position().y, n.captionAt.y, 0.01f);
    }
    EXPECT_STREQ(MultiplayerModeMenu::modeOfNotch(3)->name(), "Domination");
    EXPECT_STREQ(MultiplayerModeMenu::modeOfNotch(-1)->name(), "Domination");
}

TEST_F(PlayerMenuScreen, RuridurLeavesSlotZeroToThePetrifier)
{
    attach(3);
    PlayerMenu* menu = open("Ruridur");
    EXPECT_TRUE(session()->ruridurMode);
    EXPECT_EQ(menu->selection.firstSlot, 1u);
    for (const char* name : {"player1Knob", "player2Knob", "player3Knob", "player4Knob"})
        EXPECT_NE(LevelHarness::node(name), nullptr) << name;
    EXPECT_EQ(LevelHarness::node("player5Knob"), nullptr);
    seconds(3.1);
    PlayerSelection& s = menu->selection;
    EXPECT_TRUE(s.selectCharacter(1, 3));
    EXPECT_TRUE(s.selectCharacter(2, 1));
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(session()->numPlayers, 3u);
    EXPECT_EQ(session()->participants[0], 4u);
    EXPECT_EQ(session()->participants[1], 3u);
    EXPECT_EQ(session()->participants[2], 1u);
}

TEST_F(PlayerMenuScreen, FivePadsPutTheFifthKnobAtTheThirdsPlace)
{
    attach(5);
    open("Domination");
    seconds(3.1);
    Node* third = LevelHarness::node("player3Knob");
    Node* fifth = LevelHarness::node("player5Knob");
    ASSERT_NE(third, nullptr);
    ASSERT_NE(fifth, nullptr);
    EXPECT_TRUE(fifth->active());
    EXPECT_EQ(third->position(), fifth->position());
    EXPECT_NE(LevelHarness::node("player1Knob")->position(), LevelHarness::node("player2Knob")->position());
}

// More pads than the five slots that can choose still complete.
TEST_F(PlayerMenuScreen, SixPadsCompleteWhenTheFiveSlotsHaveChosen)
{
    attach(6);
    PlayerMenu* menu = open("King");
    seconds(3.1);
    PlayerSelection& s = menu->selection;
    for (uint32_t slot = 0; slot < 5; ++slot)
        EXPECT_TRUE(s.selectCharacter(slot, 4 - slot));
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(session()->numPlayers, 5u);
}

} // namespace
