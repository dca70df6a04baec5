// The tutorial's pedestal level (level 1) through its own wiring on the fake
// clock: the opening after a menu level, the sun's charge and explosion
// after the ring's merge, and the flap-button prompt, which its timer
// switches on 2 s after the start and which counts the flaps that the
// keyboard's Space gives the bird.
#include "support/LevelHarness.h"
#include "frame/FrameEvents.h"
#include "grab/GrabEvents.h"
#include "support/ComponentXml.h"
#include "support/LogCapture.h"

#include "bird/PlayerInput.h"
#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/SizeAffector.h"
#include "components/rendering/ControlCamera.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/properties/PropertyBase.h"
#include "environment/Daytime.h"
#include "session/SessionManager.h"
#include "frame/TutorialLevel.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "hud/FlapButtonHUD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Counts how often the event it is connected to through listen() fires; the void* payload is
// ignored.
struct Counter {
    int heard = 0;
    void fired(void*) { ++heard; }
};

SessionManager* session()
{
    return Singleton<SessionManager>::instance();
}

GameStateManager* states()
{
    return Singleton<GameStateManager>::instance();
}

// Game-clock time, which each harness frame moves on; until() and `entered` measure against it,
// not against wall time.
double now()
{
    return GameClock::get()->currentTime();
}

class Tutorial : public ::testing::Test {
protected:
    // Clears the shared session first, so flapPromptDone, returned shards and area hours from an
    // earlier test do not leak in; the keyboard pad is plugged so run.keyDown reaches the bird.
    void SetUp() override
    {
        session()->init();
        session()->clearGame();
        run.plugKeyboardPad();
    }
    void TearDown() override
    {
        // Clears the game again, and the singleton pad handler is left with no backend, so nothing
        // of this fixture's harness is kept for the next test.
        session()->clearGame();
        Singleton<GamePadHandler>::instance()->setBackend(nullptr);
    }

    // Counts frames at 60 a second, rounded to the nearest whole frame: 0.1 s is int(6.5) = 6
    // frames, 0.2 s is 12, and 0.05 s is int(3.5) = 3.
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // Frames until the game time since `from` reaches t.
    void until(double from, double t)
    {
        // Stops on the first frame at or past t, so it can overshoot t by up to one frame's step.
        while (now() - from < t)
            run.frame();
    }
    // With via 1 the tutorial is loaded directly; any other index is loaded first and level 1
    // after it, so 0u opens the tutorial after the front end. The && stops at the first failed
    // load. `entered` is taken after loading, so times count from the level's start.
    bool enterTutorial(uint32_t via = 1u)
    {
        const bool loaded = run.loadLevel(via) && (via == 1u || run.loadLevel(1u));
        entered = now();
        return loaded && tutorial() != nullptr;
    }
    // Null when the current level is not a TutorialLevel, e.g. once the explosion has loaded the
    // next level.
    static TutorialLevel* tutorial() { return dynamic_cast<TutorialLevel*>(states()->currentLevel()); }
    static std::string levelName()
    {
        LevelState* current = states()->currentLevel();
        // Yields "" for no level or no name, so a std::string is never built from a null pointer.
        return current && current->name ? current->name : "";
    }
    static Camera2D* view() { return Singleton<RenderManager>::instance()->defaultCam(); }
    static Node* hoopoe() { return LevelHarness::node("hoopoe"); }
    static void listen(const char* event, Counter* counter)
    {
        Singleton<EventManager>::instance()->registerEvent(event)->connectMethod<Counter, &Counter::fired>(counter);
    }
    // The colours of the bird's drawn parts.
    static std::vector<glm::vec4> birdColours()
    {
        // Starts from the hoopoe node itself, because getDescendants adds only its children's
        // subtree; a sprite counts only if it is visible and its node is active.
        std::vector<Component*> parts;
        std::vector<Node*> nodes{hoopoe()};
        hoopoe()->getDescendants(&nodes);
        std::vector<glm::vec4> out;
        for (Node* node : nodes)
            if (auto* sprite = node->getComponent<SpriteRenderer>(); sprite && sprite->visible() && node->active())
                out.push_back(sprite->blendColor());
        return out;
    }
    static float daytime()
    {
        Node* node = LevelHarness::node("daytime");
        auto* day = node ? node->getComponent<Daytime>() : nullptr;
        // -1 marks a missing node or Daytime; the hours checked start at 3, so -1 cannot pass for
        // a real hour.
        return day ? day->daytime() : -1.0f;
    }
    static glm::vec2 sunPartSize(const char* part)
    {
        Node* node = LevelHarness::node((std::string("sun.") + part).c_str());
        auto* size = node ? node->getComponent<SizeAffector>() : nullptr;
        // Reads the SizeAffector's target size, not the drawn size; (-1,-1) for a missing part, so
        // the ASSERT_GT on x catches its absence.
        return size ? size->settings().targetSize : glm::vec2(-1.0f);
    }

    // The prompt and its sprite's alpha.
    static FlapButtonHUD* prompt()
    {
        Node* node = LevelHarness::node("flapButtonPrompt");
        return node ? node->getComponent<FlapButtonHUD>() : nullptr;
    }
    static float promptAlpha()
    {
        Node* node = LevelHarness::node("flapButtonPrompt");
        auto* sprite = node ? node->getComponent<SpriteRenderer>() : nullptr;
        // -1 when the node or sprite is missing, which never equals the 0 or 1 the tests expect.
        return sprite ? sprite->blendColor().a : -1.0f;
    }
    static void setPromptProperty(const char* property, const char* value)
    {
        // Sets the property by its name from text through the component's property row; the
        // ASSERT_NE returns only from this helper.
        PropertyBase* row = prompt()->getProperty(property);
        ASSERT_NE(row, nullptr) << property;
        row->setString(prompt(), value);
    }
    // One tap of Space, as the window raises it.
    void flap()
    {
        // The key is held 6 frames and released for 12, so each call is one separate tap of 18
        // frames.
        run.keyDown(Key::Space);
        seconds(0.1);
        run.keyUp(Key::Space);
        seconds(0.2);
    }
    // The prompt switched on by its timer, 2 s after the start.
    void waitForPrompt()
    {
        // Waits 0.1 s beyond the prompt's 2 s timer, so the switch-on has certainly happened.
        until(entered, 2.1);
        ASSERT_NE(prompt(), nullptr);
        ASSERT_TRUE(prompt()->active()) << "switched on 2 s after the start";
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    // Start of the last entered level; a test that reloads the level resets it by hand.
    double entered = 0.0;
};

// ---- The opening ----

TEST_F(Tutorial, AfterAMenuLevelTheViewPullsBackFrom20To4Point5AndTheDarkBirdTakesOnItsColour)
{
    // 0u goes through the front end before the tutorial, which is what makes the opening run.
    ASSERT_TRUE(enterTutorial(0u)) << "the front end, then the tutorial";
    ASSERT_TRUE(tutorial()->openedFromMenu());
    ASSERT_NE(view(), nullptr);
    EXPECT_NEAR(view()->zoom(), 20.0f, 0.2f) << "zoomed far in";
    run.frame();
    ASSERT_FALSE(birdColours().empty());
    for (const glm::vec4& c : birdColours())
        EXPECT_EQ(c, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << "dark";
    until(entered, 1.5);
    // Half way through the 3 s pull-back, a linear zoom gives (20 + 4.5) / 2 = 12.25.
    EXPECT_NEAR(view()->zoom(), 12.25f, 0.4f) << "half way out";
    double reached = -1.0;
    // Records the first elapsed time at which the zoom reaches 4.5, with 1e-3 of slack for float
    // steps; 0.05 s is three frames.
    while (now() - entered < 3.2) {
        run.frame();
        if (reached < 0.0 && view()->zoom() <= 4.5f + 1e-3f)
            reached = now() - entered;
    }
    EXPECT_NEAR(reached, 3.0, 0.05) << "at 4.5 after 3 s";
    // At 3.4 s the fade that began at 3 s is half way through its 0.8 s, so red is near 0.5. At
    // 3.9 s it has passed 3.8 s and is complete.
    until(entered, 3.4);
    for (const glm::vec4& c : birdColours())
        EXPECT_NEAR(c.r, 0.5f, 0.1f) << "fading in over 0.8 s after the zoom";
    until(entered, 3.9);
    for (const glm::vec4& c : birdColours())
        EXPECT_EQ(c, glm::vec4(1.0f)) << "full colour";
}

TEST_F(Tutorial, ByIndexOrByAReloadThereIsNoOpening)
{
    struct Road {
        const char* name;
        bool reload;
    };
    // The reload road enters through the menu level and then resets; the reset must not replay the
    // opening.
    for (const Road road : {Road{"by index", false}, Road{"reloaded after a menu level", true}}) {
        ASSERT_TRUE(enterTutorial(road.reload ? 0u : 1u)) << road.name;
        if (road.reload) {
            states()->resetLevel();
            seconds(0.1);
            entered = now();
            ASSERT_NE(tutorial(), nullptr);
        }
        EXPECT_FALSE(tutorial()->openedFromMenu()) << road.name;
        seconds(0.5);
        // A running opening would still be near 20 - 15.5 * 0.5 / 3 ≈ 17.4 after half a second,
        // well above 10.
        EXPECT_LT(view()->zoom(), 10.0f) << road.name;
        for (const glm::vec4& c : birdColours())
            EXPECT_NE(c, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << road.name << ": not dark";
    }
}

// ---- The charge and the explosion ----

TEST_F(Tutorial, TheMergedRingChargesTheSunAndItsExplosionLoadsTheNextLevelOnce)
{
    ASSERT_TRUE(enterTutorial());
    Counter merged, finished, exploded;
    listen(FrameEvents::mergeFinished, &merged);
    listen(FrameEvents::areaFinished, &finished);
    listen(FrameEvents::explodeSun, &exploded);
    seconds(0.5);
    EXPECT_EQ(daytime(), 3.0f) << "the tutorial starts at hour 3";
    const char* const parts[3] = {"center", "rings", "pyramid"};
    glm::vec2 sizes[3];
    for (int i = 0; i < 3; ++i) {
        sizes[i] = sunPartSize(parts[i]);
        ASSERT_GT(sizes[i].x, 0.0f) << parts[i] << " exists";
    }
    const glm::vec2 centre = sizes[0];
    // The pedestal reports itself full; the level's merge sends the rest.
    Singleton<EventManager>::instance()->emitEvent(GrabEvents::pedestalFull, nullptr);
    while (merged.heard == 0 && now() - entered < 20.0)
        run.frame();
    ASSERT_EQ(merged.heard, 1);
    const double charge = now();

    auto* input = hoopoe()->getComponent<PlayerInput>();
    auto* control = LevelHarness::node("pedestal")->getComponent<ControlCamera>();
    ASSERT_NE(control, nullptr);
    // A new value is stored only when the hour moves by more than 0.0001, so the list holds each
    // distinct step in order.
    std::vector<float> hours{daytime()};
    auto sampleDay = [&] {
        if (std::fabs(daytime() - hours.back()) > 0.0001f)
            hours.push_back(daytime());
    };
    // 0.9 s falls before the parts start to shrink at 1 s, so their sizes must still be the saved
    // ones.
    while (now() - charge < 0.9) {
        run.frame();
        sampleDay();
    }
    EXPECT_FALSE(input->active()) << "the bird stops answering";
    EXPECT_TRUE(control->inControl()) << "the pedestal keeps the camera";
    EXPECT_TRUE(LevelHarness::node("sunCharge")->active());
    EXPECT_FALSE(LevelHarness::node("HUDContainer.HUD")->active());
    EXPECT_EQ(sunPartSize("center"), centre) << "the parts wait 1 s";
    Singleton<EventManager>::instance()->emitEvent(GrabEvents::pedestalInactive, nullptr);
    EXPECT_TRUE(control->inControl()) << "a shard leaving changes nothing now";
    // A ring that reported each of its elements would send the end of the
    // merge again: the charge runs once all the same.
    Singleton<EventManager>::instance()->emitEvent(FrameEvents::mergeFinished, nullptr);
    while (now() - charge < 2.5) {
        run.frame();
        sampleDay();
    }
    // The shrink runs over 3 s from 1 s in, so at 2.5 s it is 1.5 / 3 = 0.5 of the way, and each
    // part is at half its size.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sunPartSize(parts[i]).x / sizes[i].x, 0.5f, 0.03f) << parts[i] << ": half way over 3 s from 1 s in";
    // 4.05 s is just past 1 + 3 = 4 s, so every part has reached zero.
    while (now() - charge < 4.05) {
        run.frame();
        sampleDay();
    }
    for (const char* part : parts)
        EXPECT_EQ(sunPartSize(part), glm::vec2(0.0f)) << part;
    EXPECT_EQ(finished.heard, 0) << "after the pause";
    // The day is sampled only while the tutorial is still current, so an hour from the next level
    // never enters the list.
    while (levelName() == "Campaign.sp_tut_pedestal" && now() - charge < 20.0) {
        run.frame();
        if (levelName() == "Campaign.sp_tut_pedestal")
            sampleDay();
    }
    EXPECT_EQ(merged.heard, 2);
    EXPECT_EQ(finished.heard, 1) << "once per merge";
    EXPECT_EQ(exploded.heard, 1) << "once per merge";
    EXPECT_NE(levelName(), "Campaign.sp_tut_pedestal") << "the next campaign level loaded";
    // The day passes each whole hour from 3 to 8, never backward.
    EXPECT_TRUE(std::is_sorted(hours.begin(), hours.end()));
    // Each whole hour from 3 to 8 must have been passed within 0.15, and the day must end exactly
    // on 8.
    for (float hour : {3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f})
        EXPECT_TRUE(std::any_of(hours.begin(), hours.end(), [&](float h) { return std::fabs(h - hour) < 0.15f; }))
            << "hour " << hour;
    EXPECT_NEAR(hours.back(), 8.0f, 1e-4f);
}

// Two shards came home on earlier visits and set the area's day to hour 5;
// the bird brings the third and lets it go over the pedestal. The shard moves
// the day to 6, and the charge and the explosion move it on from there, an
// hour a step, to 11: the day never goes back.
TEST_F(Tutorial, TheChargeMovesTheDayOnFromTheHourTheShardsGaveIt)
{
    ASSERT_TRUE(enterTutorial());
    auto* day = LevelHarness::node("daytime")->getComponent<Daytime>();
    ASSERT_NE(day, nullptr);
    ASSERT_NE(day->areaName(), nullptr);
    const char* source = FixedSymbolize("Campaign.sp_tut_flight");
    for (const char* name : {"shardA", "shardB"})
        session()->addReturnedShard(SessionManager::ShardLevelInfo{source, FixedSymbolize(name), FixedSymbolize("shard")});
    session()->setAreaDaytime(day->areaName(), 5.0f);
    session()->carriedShard =
        SessionManager::ShardLevelInfo{source, FixedSymbolize("shard"), FixedSymbolize("shard")};
    // Entering again with the session holding two returned shards, the area at hour 5 and a
    // carried third shard.
    ASSERT_TRUE(enterTutorial()) << "back with the third shard";
    seconds(0.2);
    EXPECT_EQ(daytime(), 5.0f) << "the area's hour";
    Node* shard = LevelHarness::node("shard");
    Node* pedestal = LevelHarness::node("pedestal.attractTo");
    ASSERT_TRUE(shard && pedestal);
    auto* body = shard->getComponent<Box2dBody>();
    ASSERT_NE(body, nullptr);
    // Places the shard 4 units above the pedestal's attraction point at rest, in place of the bird
    // letting it go.
    body->setModelPosition(pedestal->worldPosition() + glm::vec2(0.0f, 4.0f));
    body->setVelocity(glm::vec2(0.0f));

    Counter merged;
    listen(FrameEvents::mergeFinished, &merged);
    std::vector<float> hours{daytime()};
    float atCharge = -1.0f;
    // At most 60 * 40 = 2400 frames (40 s). The loop breaks at once on a level change, so the next
    // level's hour is never recorded. atCharge is taken on the first frame that hears the merge.
    for (int i = 0; i < 60 * 40 && levelName() == "Campaign.sp_tut_pedestal"; ++i) {
        run.frame();
        if (levelName() != "Campaign.sp_tut_pedestal")
            break;
        if (std::fabs(daytime() - hours.back()) > 0.0001f)
            hours.push_back(daytime());
        if (merged.heard > 0 && atCharge < 0.0f)
            atCharge = daytime();
    }
    ASSERT_EQ(merged.heard, 1) << "the returned shard filled the ring";
    EXPECT_NEAR(atCharge, 6.0f, 0.01f) << "the third shard moved the day on by an hour";
    EXPECT_NE(levelName(), "Campaign.sp_tut_pedestal") << "the next campaign level loaded";
    // Consecutive entries already differ, so this checks only that the day never goes back; it
    // goes from 6 to 11 in one-hour steps.
    for (std::size_t i = 1; i < hours.size(); ++i)
        ASSERT_GT(hours[i], hours[i - 1]) << "back from " << hours[i - 1] << " to " << hours[i];
    EXPECT_NEAR(hours.back(), 11.0f, 1e-4f);
}

// A tutorial level whose data has no sun, no disc and no day: each gap is
// said, and the end still loads the next level.
TEST_F(Tutorial, WithoutTheSunItsDiscOrTheDayTheEndStillLoadsTheNextLevel)
{
    // A TutorialLevel whose data lacks the sun, its disc and the day; LogCapture collects the
    // messages it writes about each missing node.
    ASSERT_TRUE(states()->registerLevel("playground", new TutorialLevel({"test"})));
    LogCapture log;
    ASSERT_TRUE(run.loadLevel("Campaign.playground"));
    seconds(0.2);
    for (const char* said : {"no node \"sun\"", "no node \"sunBack\"", "no node \"sunCharge\""})
        EXPECT_TRUE(log.contains(said)) << said << "\n" << log.text();
    Counter finished, exploded;
    listen(FrameEvents::areaFinished, &finished);
    listen(FrameEvents::explodeSun, &exploded);
    // Without a pedestal there is no merge of its own: its end is sent here.
    Singleton<EventManager>::instance()->emitEvent(FrameEvents::mergeFinished, nullptr);
    // Bounded at 1200 frames (20 s) so that a stuck end cannot hang the test.
    for (int i = 0; i < 60 * 20 && levelName() == "Campaign.playground"; ++i)
        run.frame();
    EXPECT_EQ(finished.heard, 1);
    EXPECT_EQ(exploded.heard, 1);
    EXPECT_NE(levelName(), "Campaign.playground") << log.text();
}

// ---- The flap-button prompt ----

// With the defaults: in over 0.1 s, shown 0.3 s, out over 0.1 s, dark
// 0.2 s, and in again.
TEST_F(Tutorial, ThePromptBlinksFromTwoSecondsAfterTheStart)
{
    ASSERT_TRUE(enterTutorial());
    until(entered, 1.9);
    EXPECT_FALSE(prompt()->active());
    EXPECT_EQ(promptAlpha(), 0.0f) << "hidden until then";
    // From here, frames of 1/300 s (about 3.3 ms) place each change well within the 0.015 s
    // tolerance.
    until(entered, 1.99);
    // Fine frames: the times at which the sprite leaves the dark, is fully
    // shown, starts to fade and is dark again.
    enum Look { Dark, Fading, Shown };
    auto look = [](float a) { return a <= 0.001f ? Dark : a >= 1.0f ? Shown : Fading; };
    std::vector<std::pair<Look, double>> changes;
    // Times are taken from the first frame on which the prompt is active.
    double start = -1.0;
    Look last = look(promptAlpha());
    while (now() - entered < 3.6) {
        run.frame(1.0 / 300.0);
        if (start < 0.0 && prompt()->active())
            start = now();
        const Look next = look(promptAlpha());
        if (next != last)
            changes.emplace_back(next, now() - start);
        last = next;
    }
    // The defaults traced through: in at 0, shown at 0.1, fading at 0.1 + 0.3 = 0.4, dark at 0.5,
    // in again at 0.5 + 0.2 = 0.7, shown at 0.8. The 1.6 s window gives room for all six changes.
    const std::vector<std::pair<Look, double>> expected = {
        {Fading, 0.0}, {Shown, 0.1}, {Fading, 0.4}, {Dark, 0.5}, {Fading, 0.7}, {Shown, 0.8}};
    ASSERT_GE(changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changes[i].first, expected[i].first) << i;
        EXPECT_NEAR(changes[i].second, expected[i].second, 0.015) << i;
    }
}

TEST_F(Tutorial, TheTenthFlapHidesThePromptForTheRestOfTheRunUntilTheGameIsCleared)
{
    ASSERT_TRUE(enterTutorial());
    waitForPrompt();
    for (int i = 0; i < 9; ++i)
        flap();
    EXPECT_EQ(prompt()->flapCount(), 9u) << "each tap of Space is one flap of the bird";
    EXPECT_FALSE(prompt()->done());
    float brightest = 0.0f;
    // One cycle is 0.1 + 0.3 + 0.1 + 0.2 = 0.7 s, so 60 frames (1 s) must pass through full alpha.
    for (int i = 0; i < 60; ++i) {
        run.frame();
        brightest = std::max(brightest, promptAlpha());
    }
    EXPECT_EQ(brightest, 1.0f) << "still blinking";
    flap();
    EXPECT_TRUE(prompt()->done());
    EXPECT_EQ(session()->flapPromptDone, 1u);
    // Flaps still count after the prompt is done (13), but the session's count stays at 1.
    for (int i = 0; i < 3; ++i)
        flap();
    EXPECT_EQ(prompt()->flapCount(), 13u);
    for (int i = 0; i < 120; ++i) {
        run.frame();
        ASSERT_EQ(promptAlpha(), 0.0f) << "hidden for good";
    }
    EXPECT_EQ(session()->flapPromptDone, 1u);

    // A later level of the run (here the same again) starts hidden; once
    // the game's progress is cleared (Ctrl+Shift+R) it blinks again.
    ASSERT_TRUE(enterTutorial());
    waitForPrompt();
    EXPECT_TRUE(prompt()->done());
    float later = 0.0f;
    for (int i = 0; i < 120; ++i) {
        run.frame();
        later = std::max(later, promptAlpha());
    }
    EXPECT_EQ(later, 0.0f);
    // The clear-progress chord named above, held and released; the 0.2 s of frames let it act
    // before the level is entered again.
    run.keyDown(Key::R, true, false, true);
    run.keyUp(Key::R, true, false, true);
    seconds(0.2);
    ASSERT_TRUE(enterTutorial());
    EXPECT_EQ(session()->flapPromptDone, 0u) << "cleared with the game";
    waitForPrompt();
    EXPECT_FALSE(prompt()->done());
    float again = 0.0f;
    for (int i = 0; i < 60; ++i) {
        run.frame();
        again = std::max(again, promptAlpha());
    }
    EXPECT_EQ(again, 1.0f);
}

// The prompt's settings and states, each over the tutorial's own prompt.
TEST_F(Tutorial, ThePromptsSettingsAndStates)
{
    struct Case {
        const char* name;
        const char* property;
        const char* value;
        bool pause;
        bool loadedActive;
        int flaps;
    };
    const Case cases[] = {
        {"playerFlapsNeeded 0 is never satisfied", "playerFlapsNeeded", "0", false, false, 12},
        {"fadeDuration 0 switches between shown and hidden", "fadeDuration", "0", false, false, 3},
        {"paused, the phases stand still", nullptr, nullptr, true, false, 0},
        {"a prompt loaded active blinks but does not count", nullptr, nullptr, false, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing for each case keeps an earlier case's finished prompt from carrying into the
        // next.
        session()->clearGame();
        ASSERT_TRUE(enterTutorial());
        FlapButtonHUD* subject = prompt();
        Node* owner = LevelHarness::node("flapButtonPrompt");
        // The extra prompt is created after the tutorial has loaded, and its own node's sprite is
        // the one that is read. waitForPrompt still checks the tutorial's prompt.
        if (c.loadedActive) {
            // Made active from its data after the bird took its seat.
            owner = Singleton<NodeManager>::instance()->create("loadedActivePrompt", nullptr);
            auto* sprite = TestSupport::addFromXml<SpriteRenderer>(owner, "<SpriteRenderer size=\"1 1\"/>");
            subject = TestSupport::addFromXml<FlapButtonHUD>(owner, "<FlapButtonHUD/>");
            ASSERT_TRUE(sprite && subject);
            owner->initComponent(sprite);
            owner->initComponent(subject);
        }
        // Set before the 2 s timer switches the prompt on.
        if (c.property)
            setPromptProperty(c.property, c.value);
        waitForPrompt();
        auto alpha = [&] { return owner->getComponent<SpriteRenderer>()->blendColor().a; };
        if (c.pause) {
            seconds(0.05);
            const float a = alpha();
            const uint32_t phase = subject->phase();
            // A whole second of paused frames must leave both alpha and the phase exactly as they
            // were.
            run.engine().setPaused(true);
            seconds(1.0);
            EXPECT_EQ(alpha(), a);
            EXPECT_EQ(subject->phase(), phase);
            run.engine().setPaused(false);
            continue;
        }
        for (int i = 0; i < c.flaps; ++i)
            flap();
        EXPECT_FALSE(subject->done());
        // A prompt loaded active still blinks, but its count stays at 0.
        EXPECT_EQ(subject->flapCount(), c.loadedActive ? 0u : static_cast<uint32_t>(c.flaps));
        if (!c.loadedActive) {
            // Only the tutorial's own prompt is held to leaving the session's count at 0.
            EXPECT_EQ(session()->flapPromptDone, 0u);
        }
        bool between = false;
        float brightest = 0.0f;
        // 120 frames (2 s) cover several blinks. `between` stays false only if alpha jumps
        // straight between 0 and 1.
        for (int i = 0; i < 120; ++i) {
            run.frame();
            brightest = std::max(brightest, alpha());
            between = between || (alpha() > 0.0f && alpha() < 1.0f);
        }
        EXPECT_EQ(brightest, 1.0f) << "still blinking";
        if (c.property && std::string(c.property) == "fadeDuration") {
            EXPECT_FALSE(between) << "no fade";
        }
    }
}

} // namespace
