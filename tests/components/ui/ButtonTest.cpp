// The button as level data configures it: keys and pad buttons on any pad,
// mouse buttons over its node's box through the default camera.
#include "components/ui/Button.h"

#include "components/logic/EventLogicFixture.h"
#include "core/ConfigurationManager.h"
#include "core/Layer.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

// Fixture for the button tests. Configuration and parallax factors are set up before any level
// loads. Two listeners record the payloads of "level.pad.down" and "level.pad.up", the path-scoped
// names of the button's 'down' and 'up' events. TearDown unloads the cameras before the base
// teardown and shuts configuration down last.
class ButtonTest : public EventLogicFixture {
protected:
    void SetUp() override
    {
        EventLogicFixture::SetUp();
        Singleton<ConfigurationManager>::instance()->init();
        // The parallax test reads Layer::parallaxFactor, so the factors have to exist before a
        // node is placed on a parallax layer.
        Layer::setParallaxFactors();
        pressed.listen("level.pad.down");
        released.listen("level.pad.up");
    }

    void TearDown() override
    {
        // Cameras that camera() registers are unloaded here, so each test starts with none. The
        // mouse test relies on this when it checks that clicks are ignored without a camera.
        Singleton<RenderManager>::instance()->unloadCameras();
        EventLogicFixture::TearDown();
        Singleton<ConfigurationManager>::instance()->shutdown();
    }

    // "level.pad" with a 20 x 20 box whose lower left corner is the world
    // origin (unless no box is asked for), on the given layer.
    Button* make(const std::string& attributes = "", bool box = true, const char* layer = "main")
    {
        // Deleting first lets a test call make twice. The second button then replaces the first
        // instead of both answering input.
        nodes()->deleteAll();
        const std::string rect = box ? "<RectRenderer size='20 20'/>" : "";
        // The node sits at (10, 10) and the rectangle is 20 × 20. Centred on the node, that makes
        // the box span (0, 0) to (20, 20).
        load(std::string("<node name='level'><node name='pad' position='10 10' layer='") + layer + "'>" + rect +
             "<Button pressedEvent='down' releasedEvent='up' " + attributes + "/></node></node>");
        return component<Button>("level.pad");
    }

    // The default camera, centred on the origin.
    Camera2D* camera()
    {
        // init runs before registerCamera, so the camera is ready before the render manager can
        // use it.
        auto* camera = new Camera2D("camera1");
        camera->init();
        Singleton<RenderManager>::instance()->registerCamera(camera);
        return camera;
    }

    static glm::vec2 pixelOf(const Camera2D* camera, glm::vec2 world) { return camera->worldToScreen(world, true); }
    static void click(glm::vec2 pixel, Mouse::Button button = Mouse::Left)
    {
        // The unsigned casts truncate fractional pixels. Down and up go to the same pixel, so one
        // click should give one press and one release.
        InputEvents::OnMouseDown.emit(unsigned(pixel.x), unsigned(pixel.y), button);
        InputEvents::OnMouseUp.emit(unsigned(pixel.x), unsigned(pixel.y), button);
    }

    Listener pressed;
    Listener released;
};

TEST_F(ButtonTest, KeysAndPadButtonsPressAndRelease)
{
    Button* button = make();
    ASSERT_NE(button, nullptr);
    // With no bindings in the data, these are the settings' defaults.
    EXPECT_EQ(button->settings().key, 13u) << "Return";
    EXPECT_EQ(button->settings().button, 14u);

    // The three flags are the modifiers, which are all off here.
    InputEvents::OnKeyDown.emit(Key::Return, false, false, false);
    ASSERT_EQ(pressed.count(), 1u);
    EXPECT_EQ(pressed.payloads[0], button);
    // Held: the window raises only the repeats, which the button ignores.
    for (int i = 0; i < 5; ++i)
        InputEvents::OnKeyPressed.emit(Key::Return, false, false, false);
    EXPECT_EQ(pressed.count(), 1u);
    InputEvents::OnKeyUp.emit(Key::Return, false, false, false);
    EXPECT_EQ(released.count(), 1u);

    // Modifiers are ignored; other keys do nothing.
    InputEvents::OnKeyDown.emit(Key::Return, true, true, true);
    InputEvents::OnKeyDown.emit(Key::Space, false, false, false);
    // Return with every modifier on counts as the second press. Space adds nothing.
    EXPECT_EQ(pressed.count(), 2u);

    // Any pad: two players give two presses.
    InputEvents::OnGamepadButtonPressed.emit(0u, static_cast<Joy::Button>(14));
    InputEvents::OnGamepadButtonPressed.emit(3u, static_cast<Joy::Button>(14));
    InputEvents::OnGamepadButtonPressed.emit(0u, static_cast<Joy::Button>(13));
    // Button 14 on inputs 0 and 3 gives two presses. Button 13 does not match the binding, so the
    // total is 4.
    EXPECT_EQ(pressed.count(), 4u);
    InputEvents::OnGamepadButtonReleased.emit(3u, static_cast<Joy::Button>(14));
    EXPECT_EQ(released.count(), 2u);

    // Inactive, it still reports.
    button->owner->setActive(false);
    InputEvents::OnKeyDown.emit(Key::Return, false, false, false);
    EXPECT_EQ(pressed.count(), 5u);

    // Bindings from data.
    Button* space = make("key='32' button='13'");
    ASSERT_NE(space, nullptr);
    pressed.payloads.clear();
    InputEvents::OnKeyDown.emit(Key::Space, false, false, false);
    InputEvents::OnGamepadButtonPressed.emit(1u, static_cast<Joy::Button>(13));
    // Comparing the payloads, not just counting them, shows that both presses came from the new
    // button.
    EXPECT_EQ(pressed.payloads, (std::vector<void*>{space, space}));
}

TEST_F(ButtonTest, MouseButtonsOverTheBoxThroughTheDefaultCamera)
{
    Button* button = make();
    ASSERT_NE(button, nullptr);
    click(glm::vec2(960.0f, 540.0f));
    EXPECT_EQ(pressed.count(), 0u) << "no camera: the mouse is ignored";

    Camera2D* view = camera();
    const glm::vec2 corner = pixelOf(view, glm::vec2(0.0f, 0.0f));
    ASSERT_EQ(view->screenToWorld(corner), glm::vec2(0.0f, 0.0f)) << "the view's centre is the box's corner";
    const struct {
        glm::vec2 pixel;
        bool hit;
    } cases[] = {
        {corner, true},                                     // edges count as inside
        {pixelOf(view, glm::vec2(10.0f, 10.0f)), true},     // the middle
        {pixelOf(view, glm::vec2(-2.0f, 10.0f)), false},    // left of it
        {pixelOf(view, glm::vec2(10.0f, 22.0f)), false},    // above it
    };
    for (const auto& c : cases) {
        pressed.payloads.clear();
        released.payloads.clear();
        // The right button hits just as the left one does, and every hit gives both a press and a
        // release.
        click(c.pixel, Mouse::Right);
        EXPECT_EQ(pressed.count(), c.hit ? 1u : 0u) << c.pixel.x << ", " << c.pixel.y;
        EXPECT_EQ(released.count(), c.hit ? 1u : 0u);
    }

    // A double click reaches the program as such: no press, but its
    // release is reported.
    pressed.payloads.clear();
    released.payloads.clear();
    const glm::vec2 middle = pixelOf(view, glm::vec2(10.0f, 10.0f));
    InputEvents::OnMouseDoubleDown.emit(unsigned(middle.x), unsigned(middle.y), Mouse::Left);
    InputEvents::OnMouseUp.emit(unsigned(middle.x), unsigned(middle.y), Mouse::Left);
    EXPECT_EQ(pressed.count(), 0u);
    EXPECT_EQ(released.count(), 1u);
}

TEST_F(ButtonTest, AParallaxLayerShiftsTheBoxAsTheCameraSeesIt)
{
    Button* button = make("", true, "backParallax05");
    ASSERT_NE(button, nullptr);
    ASSERT_GT(Layer::parallaxFactor(Layer::backParallax05), 0.0f);
    Camera2D* view = camera();
    // update runs after the move, so the camera's view reflects x = 40 before the box is read.
    view->setPosition(glm::vec2(40.0f, 0.0f));
    view->update();
    const Node::Box box = button->owner->parallaxedBoundingBox(view);
    // Once x0 is past 20, the shifted box no longer overlaps the unshifted one. The later click at
    // (10, 15) therefore tests a point that only the unshifted box contains.
    ASSERT_GT(box.x0, 20.0f) << "the box follows the camera";
    // Clicks the centre of the shifted box.
    click(pixelOf(view, glm::vec2((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f)));
    EXPECT_EQ(pressed.count(), 1u);
    click(pixelOf(view, glm::vec2(10.0f, 15.0f)));
    EXPECT_EQ(pressed.count(), 1u) << "the unshifted box is not hit";
}

TEST_F(ButtonTest, ButtonsOnANodeWithoutExtentIgnoreTheMouse)
{
    // Without the rectangle the node has no extent, so the click at the origin finds no box.
    make("", false);
    Camera2D* view = camera();
    click(pixelOf(view, glm::vec2(0.0f, 0.0f)));
    EXPECT_EQ(pressed.count(), 0u);
    InputEvents::OnKeyDown.emit(Key::Return, false, false, false);
    EXPECT_EQ(pressed.count(), 1u) << "keys still press it";
}

} // namespace
} // namespace EventLogicTests
