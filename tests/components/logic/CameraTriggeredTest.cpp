// The camera-triggered component against installed camera views (the active
// cameras) and a named camera of the render manager, on a game clock set by
// hand.
#include "graphics/CameraFixture.h"

#include "components/logic/CameraTriggered.h"
#include "core/CameraView.h"
#include "core/GameClock.h"
#include "support/ComponentXml.h"

#include <string>
#include <vector>

namespace VRN::CameraTests {
namespace {

// A game clock whose time the test sets by writing `now`; frame time is always zero, it is never
// paused and pause requests are ignored.
class HandClock final : public GameClock {
public:
    float currentTime() const override { return now; }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    float now = 0.0f;
};

// "on" and "off" per event heard, with the payload checked.
struct ScreenJournal {
    // One receiver per direction: each emission appends its label to the journal and overwrites
    // the stored payload, so `payload` holds only the last event's data.
    struct Ear {
        ScreenJournal* journal;
        const char* label;
        void hear(void* data)
        {
            journal->lines.push_back(label);
            journal->payload = data;
        }
    };
    std::vector<std::string> lines;
    void* payload = nullptr;
    Ear on{this, "on"};
    Ear off{this, "off"};

    void listen(const char* onName, const char* offName)
    {
        events()->getEvent(onName)->connectMethod<Ear, &Ear::hear>(&on);
        events()->getEvent(offName)->connectMethod<Ear, &Ear::hear>(&off);
    }
    // Hands back the lines heard since the last call and leaves the journal empty through the
    // swap, so each check sees only new events; `payload` is not cleared.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

using Lines = std::vector<std::string>;

// One active camera view over (-10, -5) to (10, 5), and the node "lamp".
class CameraTriggeredTest : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        GameClock::install(&clock);
        // The render manager installs its own list when it is made: made
        // first, so that the test's list stands.
        renderManager();
        // The list that was installed before is kept so TearDown can put it back; the test's own
        // list holds only `view`.
        m_previousViews = &activeCameraViews();
        views = {&view};
        installActiveCameraViews(&views);
        lamp = makeNode("lamp");
    }

    // Undoes SetUp in reverse order: views list first, then the clock, then the fixture.
    void TearDown() override
    {
        installActiveCameraViews(m_previousViews);
        GameClock::install(nullptr);
        CameraFixture::TearDown();
    }

    // Adds the component to "lamp", runs init stage INIT_TREE_BUILT, and only then connects the
    // journal to the two default event names under the node's path.
    CameraTriggered* watch(const char* xml = "<CameraTriggered/>")
    {
        auto* component = TestSupport::addFromXml<CameraTriggered>(lamp, xml);
        component->init(nullptr, INIT_TREE_BUILT);
        journal.listen("lamp.onScreenEntered", "lamp.onScreenLeft");
        return component;
    }

    // One simulated frame: the clock is set, the node is moved, then a single UPDATE_128 pass
    // runs, so each call is exactly one update at the given time.
    void at(float time, glm::vec2 position)
    {
        clock.now = time;
        lamp->setPosition(position);
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_128);
    }

    HandClock clock;
    // Centred on the origin, the box spans 20 by 10 units, so the half extents are 10 and 5.
    CameraView view{glm::vec2(0.0f), AxisAlignedBox2<float>(-10.0f, -5.0f, 10.0f, 5.0f)};
    CameraViewList views;
    Node* lamp = nullptr;
    ScreenJournal journal;

private:
    const CameraViewList* m_previousViews = nullptr;
};

// IN is the view's centre; OUT at x = 50 stays outside even the 1.5-scaled view, whose half width
// is 15.
constexpr glm::vec2 IN(0.0f, 0.0f);
constexpr glm::vec2 OUT(50.0f, 0.0f);

TEST_F(CameraTriggeredTest, WithoutDelaysTheOnScreenEventComesInTheUpdateThatSeesTheNode)
{
    CameraTriggered* component = watch();
    at(0.0f, IN);
    EXPECT_EQ(journal.take(), (Lines{"on"}));
    EXPECT_EQ(journal.payload, component);
    EXPECT_TRUE(component->insideCamera());
    at(0.1f, IN);
    EXPECT_TRUE(journal.take().empty()) << "once per change";
    at(0.2f, OUT);
    EXPECT_EQ(journal.take(), (Lines{"off"}));
    EXPECT_FALSE(component->insideCamera());
}

// With delays of 2 and 3 seconds, the first update at t = 0 still reports "off" at once; at t = 5
// nothing repeats, because nothing changed.
TEST_F(CameraTriggeredTest, ANodeThatStartsOutOfViewHearsSoInItsFirstUpdate)
{
    watch(R"(<CameraTriggered eventDelayTimes="2 3"/>)");
    at(0.0f, OUT);
    EXPECT_EQ(journal.take(), (Lines{"off"})) << "without the delay";
    at(5.0f, OUT);
    EXPECT_TRUE(journal.take().empty());
}

// The first delay (1 s) holds on-screen events and the second (0.5 s) holds off-screen ones; here
// "on" is due at 1.0, not at 0.9.
TEST_F(CameraTriggeredTest, DelaysRunFromTheChangeAndAChangeBackDropsThePendingEvent)
{
    watch(R"(<CameraTriggered eventDelayTimes="1 0.5"/>)");
    at(0.0f, IN);
    at(0.9f, IN);
    EXPECT_TRUE(journal.take().empty());
    at(1.0f, IN);
    EXPECT_EQ(journal.take(), (Lines{"on"}));

    // Out and back in before the half second: no off-screen event.
    at(2.0f, OUT);
    // The node left at 2.0, so "off" was due at 2.5; coming back at 2.2 drops it, and since the
    // state is "on" again nothing new is queued.
    at(2.2f, IN);
    at(2.6f, IN);
    EXPECT_TRUE(journal.take().empty());
    // In and out again before the second: no on-screen event.
    at(3.0f, OUT);
    // The node left at 3.0 ("off" due at 3.5); coming back at 3.3 drops that and queues "on" for
    // 4.3.
    at(3.3f, IN);
    // Leaving again at 3.5 drops the pending "on" and restarts the off delay from 3.5, so "off"
    // comes at 4.0.
    at(3.5f, OUT);
    at(3.9f, OUT);
    EXPECT_TRUE(journal.take().empty());
    at(4.0f, OUT);
    EXPECT_EQ(journal.take(), (Lines{"off"}));
    at(9.0f, OUT);
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(CameraTriggeredTest, TheViewIsScaledByTheFactorAndBoxesCountWhenAsked)
{
    // The probe is 6 by 2, so with checkBoundingBox it reaches 3 units either side in x; at x = 12
    // it covers 9..15 and overlaps the edge at 10, while at x = 14 it starts at 11 and misses.
    attach<BoxProbe>(lamp)->setSize(glm::vec2(6.0f, 2.0f));
    struct Case {
        const char* xml;
        glm::vec2 position;
        bool inView;
    };
    // cameraFactor scales the view's half extents: 1.5 gives 15 by 7.5, so x = 14 and y = 7.5 are
    // inside and x = 16 is outside; 0.5 gives a half width of 5, so x = 6 is outside.
    const Case cases[] = {
        {R"(<CameraTriggered/>)", {10.0f, 5.0f}, true}, // edges included
        {R"(<CameraTriggered/>)", {14.0f, 0.0f}, false},
        {R"(<CameraTriggered cameraFactor="1.5"/>)", {14.0f, 0.0f}, true},
        {R"(<CameraTriggered cameraFactor="1.5"/>)", {0.0f, 7.5f}, true},
        {R"(<CameraTriggered cameraFactor="1.5"/>)", {16.0f, 0.0f}, false},
        {R"(<CameraTriggered cameraFactor="0.5"/>)", {6.0f, 0.0f}, false},
        {R"(<CameraTriggered checkBoundingBox="true"/>)", {12.0f, 0.0f}, true},
        {R"(<CameraTriggered checkBoundingBox="true"/>)", {14.0f, 0.0f}, false},
    };
    // Each case gets a fresh component, queried with isOnScreen(true) straight away without an
    // update, then removed so the next case starts with none.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xml) + " at " + std::to_string(c.position.x) + ", " + std::to_string(c.position.y));
        lamp->setPosition(c.position);
        auto* component = TestSupport::addFromXml<CameraTriggered>(lamp, c.xml);
        EXPECT_EQ(component->isOnScreen(true), c.inView);
        lamp->removeComponent(component, true);
    }
}

// With a named camera, the active views are ignored; if the name matches no registered camera, the
// component falls back to the active views and sees nothing when that list is empty.
TEST_F(CameraTriggeredTest, ANamedCameraIsTheOnlyOneWatchedAndAnUnknownNameMeansAny)
{
    auto* camera = new Camera2D("camera1");
    camera->init();
    camera->setPosition(glm::vec2(500.0f, 500.0f));
    renderManager()->registerCamera(camera);

    CameraTriggered* named = watch(R"(<CameraTriggered useCamera="camera1"/>)");
    EXPECT_EQ(named->watchedCamera(), camera);
    lamp->setPosition(IN);
    EXPECT_FALSE(named->isOnScreen(true)) << "the active view sees it, the watched camera does not";
    lamp->setPosition(glm::vec2(500.0f, 500.0f));
    EXPECT_TRUE(named->isOnScreen(true));

    named->setUseCamera("nowhere");
    EXPECT_EQ(named->watchedCamera(), nullptr);
    lamp->setPosition(IN);
    EXPECT_TRUE(named->isOnScreen(true));
    views.clear();
    EXPECT_FALSE(named->isOnScreen(true)) << "no active camera, never in view";
}

// Renaming the on-screen event replaces "lamp.onScreenEntered" with a new event that has no
// listeners, and the component then sends "lamp.lit" instead.
TEST_F(CameraTriggeredTest, ANewEventNameRemovesTheOldEventWithItsListeners)
{
    CameraTriggered* component = watch();
    EventSignal* old = events()->getEvent("lamp.onScreenEntered");
    ASSERT_EQ(old->connectionCount(), 1u);
    component->setOnScreenEvent("lit");
    EXPECT_EQ(events()->getEvent("lamp.onScreenEntered")->connectionCount(), 0u) << "a fresh, empty event";
    ScreenJournal lit;
    lit.listen("lamp.lit", "lamp.unused");
    at(0.0f, IN);
    EXPECT_EQ(lit.take(), (Lines{"on"}));
    EXPECT_TRUE(journal.take().empty());

    // A null name leaves no off-screen signal at all, so leaving the view at t = 1 sends nothing.
    component->setOffScreenEvent(nullptr);
    at(1.0f, OUT);
    EXPECT_TRUE(journal.take().empty()) << "no name, no event";
    EXPECT_EQ(component->offScreenSignal(), nullptr);
}

// Its events unregistered by another component while the level runs: the
// component sends to the events of the same names registered afresh.
TEST_F(CameraTriggeredTest, EventsUnregisteredWhileRunningAreSentUnderTheirNamesAgain)
{
    // Zero delays, so both events are due in the update that sees the change.
    watch(R"(<CameraTriggered eventDelayTimes="0 0"/>)");
    events()->unregisterEvent("lamp.onScreenEntered");
    events()->unregisterEvent("lamp.onScreenLeft");
    ScreenJournal fresh;
    fresh.listen("lamp.onScreenEntered", "lamp.onScreenLeft");
    at(0.0f, IN);
    at(1.0f, OUT);
    EXPECT_EQ(fresh.take(), (Lines{"on", "off"}));
}

// Kept as designed: switching the component off announces the node on screen.
TEST_F(CameraTriggeredTest, DeactivatingSendsTheOnScreenEventOnce)
{
    // The node is out of view when the component is switched off, yet "on" is sent; a second
    // setActive(false) sends nothing.
    CameraTriggered* component = watch(R"(<CameraTriggered eventDelayTimes="0 0"/>)");
    at(0.0f, OUT);
    journal.take();
    component->setActive(false);
    EXPECT_EQ(journal.take(), (Lines{"on"}));
    component->setActive(false);
    EXPECT_TRUE(journal.take().empty());
    at(1.0f, IN);
    EXPECT_TRUE(journal.take().empty()) << "an inactive component is not updated";
}

} // namespace
} // namespace VRN::CameraTests
