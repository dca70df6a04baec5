/*
 * These tests cover ControlCamera, which reacts to a trigger's onEnter and onLeave events by
 * taking control of the default camera and giving it back. Each test emits those events, or runs
 * update by hand, and then reads the camera's tracking, zoom, zoom range, offsets and follow flag,
 * plus the counts of the speed-zoom and cameraFocussed events. The fixture registers the camera
 * before any component is made, because the component looks it up at the level-loaded stage. All
 * nodes are deleted before the base teardown, so the components disconnect before the events go.
 */
#include "graphics/CameraFixture.h"

#include "components/rendering/ControlCamera.h"
#include "core/properties/PropertyBase.h"
#include "support/ComponentXml.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace VRN::CameraTests {
namespace {

// Counts the emits of one event.
struct EventCounter {
    // Counts emits since SetUp, so expectations are totals over the whole test.
    int count = 0;
    void* lastPayload = nullptr;
    // The payload is the emitter's pointer; for the speed-zoom events it is the ControlCamera
    // itself.
    void hit(void* payload)
    {
        ++count;
        lastPayload = payload;
    }
    // Connects hit on this counter to the named event. The counters are fixture members and stay
    // connected for the whole test.
    void listen(const char* name) { events()->getEvent(name)->connectMethod<EventCounter, &EventCounter::hit>(this); }
};

// A default camera "camera1" owned by the render manager, the node
// "level.gate" with a 20 x 10 box, and the speed-zoom events counted.
class ControlCameraTest : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        camera = new Camera2D("camera1");
        camera->init();
        // The first test expects makeControl's component to find this camera, and each leave
        // restores its zoom range of 0.3 to 1.3.
        renderManager()->registerCamera(camera);

        level = makeNode("level");
        // The gate at (300, 50) under level has the path "level.gate", whose onEnter and onLeave
        // the components hear by default.
        gate = makeNode("gate", glm::vec2(300.0f, 50.0f), level);
        // The focus zoom frames this 20-wide box.
        attach<BoxProbe>(gate)->setSize(glm::vec2(20.0f, 10.0f));
        disabled.listen("disableSpeedZoom");
        enabled.listen("enableSpeedZoom");
        // The name follows the gate's path, as the first test confirms through
        // cameraFocussedEvent.
        focussed.listen("level.gate.cameraFocussed");
    }

    void TearDown() override
    {
        // Components leave before the events they joined.
        nodes()->deleteAll();
        CameraFixture::TearDown();
    }

    // A component on the node (the gate by default), configured from the
    // element's attributes as a level gives them, at the level-loaded stage.
    ControlCamera* makeControl(const std::string& attributes = "", Node* node = nullptr)
    {
        // The attributes are parsed as a level gives them.
        auto* control =
            TestSupport::addFromXml<ControlCamera>(node ? node : gate, ("<ControlCamera " + attributes + "/>").c_str());
        // A failed parse gives null and skips init; at init the component finds the default
        // camera.
        if (control)
            control->init(nullptr, INIT_LEVEL_LOADED);
        return control;
    }

    // The payload is null; the components react to the event alone.
    static void send(const char* name) { events()->emitEvent(name, nullptr); }

    Camera2D* camera = nullptr;
    Node* level = nullptr;
    Node* gate = nullptr;
    EventCounter disabled;
    EventCounter enabled;
    EventCounter focussed;
};

TEST_F(ControlCameraTest, WaitsInactiveWithTheDefaultCameraAndItsZoomRange)
{
    ControlCamera* control = makeControl();
    EXPECT_EQ(control->camera(), camera);
    EXPECT_FALSE(control->inControl());
    EXPECT_EQ(control->cameraZoomRange(), glm::vec2(0.3f, 1.3f));
    EXPECT_STREQ(control->cameraFocussedEvent(), "level.gate.cameraFocussed");
}

TEST_F(ControlCameraTest, ATriggerEnteredTwiceTakesControlOnceAndTheFirstLeaveGivesItBack)
{
    ControlCamera* control = makeControl(R"(focus="true")");

    send("level.gate.onEnter");
    // The second enter, arriving while already in control, is ignored, so disableSpeedZoom is
    // emitted once.
    send("level.gate.onEnter");
    EXPECT_TRUE(control->inControl());
    EXPECT_EQ(disabled.count, 1);
    EXPECT_EQ(disabled.lastPayload, control);

    send("level.gate.onLeave");
    // The second leave has nothing to give back, so enableSpeedZoom stays at one.
    send("level.gate.onLeave");
    EXPECT_FALSE(control->inControl());
    EXPECT_EQ(enabled.count, 1);
    EXPECT_EQ(enabled.lastPayload, control);
}

TEST_F(ControlCameraTest, FocusFollowsTheNodeWithAZoomThatFramesItAndLeaveRestoresTheConfiguredFollow)
{
    Node* bird = makeNode("bird", glm::vec2(-40.0f, 0.0f));
    // bird becomes the camera's configured follow target, which the leave must restore after the
    // focus moved tracking to the gate.
    camera->setSavedTrackNode("bird");
    ASSERT_EQ(camera->trackNode(), bird);
    ControlCamera* control = makeControl(R"(focus="true" focusFactor="2.0")");

    send("level.gate.onEnter");
    EXPECT_EQ(camera->trackNode(), gate);
    EXPECT_FLOAT_EQ(camera->targetZoom(), 24.0f); // 240 / 20 x 2, eased
    // Only the target changes on entry; the zoom itself is still 1.
    EXPECT_FLOAT_EQ(camera->zoom(), 1.0f);

    send("level.gate.onLeave");
    EXPECT_EQ(camera->trackNode(), bird);
    EXPECT_FALSE(control->inControl());
    EXPECT_FLOAT_EQ(camera->targetZoom(), 1.0f) << "the zoom it had before the focus, eased back";

    // A focus taken while the camera was still easing gives back the zoom
    // it was easing to.
    camera->setZoom(3.0f, false);
    // The camera is now easing towards 3. The next leave must give back that 3, the value being
    // eased to at entry.
    send("level.gate.onEnter");
    EXPECT_FLOAT_EQ(camera->targetZoom(), 24.0f);
    send("level.gate.onLeave");
    EXPECT_FLOAT_EQ(camera->targetZoom(), 3.0f);
}

TEST_F(ControlCameraTest, FocusWithoutAFactorFollowsTheNodeAndKeepsTheZoom)
{
    // With a factor of zero, tracking moves to the gate but the target zoom keeps the 1 it had.
    makeControl(R"(focus="true" focusFactor="0.0")");
    send("level.gate.onEnter");
    EXPECT_EQ(camera->trackNode(), gate);
    EXPECT_FLOAT_EQ(camera->targetZoom(), 1.0f);
}

TEST_F(ControlCameraTest, AZoomRangeWithOneNonZeroEndIsAppliedAndRestoredOnLeave)
{
    // Only the first end is non-zero, yet the pair is applied unchanged as 0.5 and 0.0.
    makeControl(R"(zoomRange="0.5 0.0")");

    send("level.gate.onEnter");
    EXPECT_EQ(camera->zoomRange(), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(disabled.count, 0); // no focus: the speed zoom goes on

    send("level.gate.onLeave");
    // The leave puts back the range the camera had before entry.
    EXPECT_EQ(camera->zoomRange(), glm::vec2(0.3f, 1.3f));
}

TEST_F(ControlCameraTest, AFixedOffsetStopsTheVelocityLookAheadUntilTheTriggerIsLeft)
{
    // Both modes run on one camera. The offsets are reset and the component removed in each pass,
    // so the second pass starts from zero with one listener.
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "not smooth");
        camera->setSmooth(smooth);
        camera->setOffset(glm::vec2(0.0f));
        camera->setTargetOffset(glm::vec2(0.0f));
        ControlCamera* control = makeControl(R"(fixedOffset="0.5 0.0")");

        send("level.gate.onEnter");
        // Smooth: the fixed offset goes to the target offset and the current offset stays at zero.
        // Not smooth: it goes straight to the offset and the target stays at zero.
        EXPECT_EQ(smooth ? camera->targetOffset() : camera->offset(), glm::vec2(0.5f, 0.0f));
        EXPECT_EQ(smooth ? camera->offset() : camera->targetOffset(), glm::vec2(0.0f));
        EXPECT_FALSE(camera->followVelocity());

        send("level.gate.onLeave");
        EXPECT_TRUE(camera->followVelocity());
        // Removes this pass's component so the next pass's component is the only one listening on
        // the gate.
        gate->removeComponent(control, true);
    }
}

TEST_F(ControlCameraTest, ListensToTheNodesEventsOrToThoseOfTheNamedFixture)
{
    struct Case {
        const char* fixture;
        const char* heard;
        const char* ignored;
    };
    // Without a fixture the component hears the node's own path; with "sensor" it hears only the
    // fixture path below it. Each case also sends the other path to check it is ignored.
    const Case cases[] = {
        {nullptr, "level.gate", "level.gate.sensor"},
        {"sensor", "level.gate.sensor", "level.gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        ControlCamera* control =
            makeControl(c.fixture ? std::string("useSpecificFixture=\"") + c.fixture + "\"" : std::string());
        ASSERT_NE(control, nullptr);

        send((std::string(c.ignored) + ".onEnter").c_str());
        EXPECT_FALSE(control->inControl());
        send((std::string(c.heard) + ".onEnter").c_str());
        EXPECT_TRUE(control->inControl());
        send((std::string(c.ignored) + ".onLeave").c_str());
        // A leave on the ignored path must not end control that was taken through the heard one.
        EXPECT_TRUE(control->inControl());
        send((std::string(c.heard) + ".onLeave").c_str());
        EXPECT_FALSE(control->inControl());
        gate->removeComponent(control, true);
    }
}

TEST_F(ControlCameraTest, CameraFocussedIsEmittedOncePerEntryWhenTheCameraArrives)
{
    // With zero factor and an arrival distance of 5, only the camera position decides arrival.
    ControlCamera* control = makeControl(R"(focus="true" focusFactor="0.0" focusReachedDistance="5.0")");

    send("level.gate.onEnter");
    // The target is the gate at (300, 50), and the camera at the origin is far more than 5 away.
    camera->setTargetPosition(gate->position(), false);
    camera->setPosition(glm::vec2(0.0f));
    control->update(UPDATE_512);
    EXPECT_EQ(focussed.count, 0);

    // Three units off the gate is within 5. Two updates check that the event comes once per entry,
    // not once per update.
    camera->setPosition(gate->position() + glm::vec2(3.0f, 0.0f));
    control->update(UPDATE_512);
    control->update(UPDATE_512);
    EXPECT_EQ(focussed.count, 1);
    // cameraFocussed is emitted with a null payload.
    EXPECT_EQ(focussed.lastPayload, nullptr);
    EXPECT_TRUE(control->focusReached());

    send("level.gate.onLeave");
    // Re-entry clears focusReached. The camera is still 3 units away, so the next update announces
    // arrival again.
    send("level.gate.onEnter");
    EXPECT_FALSE(control->focusReached());
    control->update(UPDATE_512);
    EXPECT_EQ(focussed.count, 2);
}

TEST_F(ControlCameraTest, TheArrivalIsNeverAnnouncedInTheOldFollowBehaviour)
{
    // In the old behaviour, update emits nothing even with the target at the current position.
    camera->setUseOldBehavior(true);
    ControlCamera* control = makeControl(R"(focus="true" focusFactor="0.0")");
    send("level.gate.onEnter");
    camera->setTargetPosition(camera->position(), false);
    control->update(UPDATE_512);
    EXPECT_EQ(focussed.count, 0);
}

TEST_F(ControlCameraTest, AComponentRemovedWhileInControlGivesTheCameraBackAndLeavesTheEvents)
{
    ControlCamera* control = makeControl(R"(focus="true" zoomRange="2.0 3.0")");
    send("level.gate.onEnter");
    ASSERT_TRUE(control->inControl());

    // Removal while in control acts as a leave: the zoom range and the speed zoom are given back
    // once.
    gate->removeComponent(control, true);
    EXPECT_EQ(camera->zoomRange(), glm::vec2(0.3f, 1.3f));
    EXPECT_EQ(enabled.count, 1);

    // The freed component hears nothing more.
    send("level.gate.onEnter");
    EXPECT_EQ(disabled.count, 1);
    // After removal, no connection remains on the gate's onEnter.
    EXPECT_EQ(events()->getEvent("level.gate", "onEnter")->connectionCount(), 0u);
}

TEST_F(ControlCameraTest, WithoutADefaultCameraTheComponentStaysInertWithALogLine)
{
    // With no default camera, makeControl's init finds nothing and logs. The component must then
    // ignore both events and updates.
    renderManager()->unloadCameras();
    camera = nullptr;
    LogCapture log;
    ControlCamera* control = makeControl(R"(focus="true")");

    EXPECT_TRUE(log.contains("ControlCamera on node level.gate: no default camera; the component stays inert"));
    send("level.gate.onEnter");
    EXPECT_FALSE(control->inControl());
    EXPECT_EQ(disabled.count, 0);
    control->update(UPDATE_512);
    EXPECT_EQ(focussed.count, 0);
}

TEST_F(ControlCameraTest, AFocusOnABoxWithoutExtentIsRefusedWithALogLine)
{
    Node* flat = makeNode("flat", glm::vec2(0.0f), level);
    attach<BoxProbe>(flat)->setSize(glm::vec2(0.0f, 30.0f)); // the camera is wider than tall: width decides
    ControlCamera* control = makeControl(R"(focus="true")", flat);
    // The capture starts after makeControl, so the check looks at the line written on entry.
    LogCapture log;

    send("level.flat.onEnter");
    EXPECT_FALSE(control->inControl());
    EXPECT_EQ(disabled.count, 0);
    EXPECT_EQ(camera->trackNode(), nullptr);
    // The refusal leaves tracking and the target zoom as they were.
    EXPECT_FLOAT_EQ(camera->targetZoom(), 1.0f);
    EXPECT_TRUE(log.contains("on node level.flat: the node's box has no extent to focus on; control not taken"));
}

TEST_F(ControlCameraTest, DefinitionValuesReachTheComponentThroughItsProperties)
{
    // The component is built without XML. fromDef sets the values, and both the properties and
    // toDef must report them.
    auto* control = attach<ControlCamera>(gate);
    ControlCamera::Def def;
    def.zoomRange = glm::vec2(0.4f, 0.9f);
    def.focus = true;
    def.focusFactor = 3.0f;
    def.useSpecificFixture = Symbolize("sensor");
    control->fromDef(&def, false);

    std::string text;
    ASSERT_NE(control->getProperty("zoomRange"), nullptr);
    EXPECT_TRUE(control->getProperty("focus")->getString(control, text));
    EXPECT_EQ(text, "true");
    EXPECT_TRUE(control->getProperty("useSpecificFixture")->getString(control, text));
    EXPECT_EQ(text, "sensor");

    ControlCamera::Def copy;
    // toDef must return the values fromDef set.
    control->toDef(&copy);
    EXPECT_EQ(copy.zoomRange, def.zoomRange);
    EXPECT_FLOAT_EQ(copy.focusFactor, 3.0f);
    EXPECT_EQ(copy.useSpecificFixture, def.useSpecificFixture);
}

} // namespace
} // namespace VRN::CameraTests
