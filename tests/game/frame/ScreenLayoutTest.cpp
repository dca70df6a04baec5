// Every screen a player meets laid out at 1920 x 1080 and at 1280 x 720:
// the front end (title, main menu, mode knob, player menu), each arena's
// header with its rules panel as the round starts, and the campaign's
// display. Each drawn text and icon is the box of its render component
// (extent and centre through the node's transform) projected by the camera
// that draws it onto the window. No text may cover or touch another text or
// an icon, and every text lies inside its view, large enough to read and in
// its own proportions (two views side by side each squeeze the interface).
// Left out are the backdrops meant to lie under texts: a panel, and a dial's
// ring with the pointer turning on its rim.
#include "support/LevelHarness.h"

#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentManager.h"
#include "core/GameClock.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Nodes whose own render component is a backdrop under texts.
const char* const kBackdrops[] = {"ring", "knob", "hintPanel", "endPanel", "PopUp"};

struct ScreenBox {
    std::string what;
    glm::vec2 min, max; // window pixels
    glm::ivec4 view;    // the viewport of the camera that drew it
    bool text;
    glm::vec2 pixelsPerUnit{0.0f}; // a text's own units on the window, per axis
    int lines = 1;
};

class Screen;

struct LayoutCase {
    const char* name;
    uint32_t level;
    std::function<void(Screen&)> drive; // from the level's first frame to the screen shown
    std::vector<uint32_t> seats = {};   // a match's characters by player id, as the player menu leaves them
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name << " (level " << c.level << ")";
}

class Screen : public ::testing::TestWithParam<LayoutCase> {
public:
    void SetUp() override
    {
        session()->init();
        MatchLevel::skipHints(false);
        MatchLevel::forgetShownHints();
        run.plugKeyboardPad();
    }
    void TearDown() override
    {
        session()->init();
        MatchLevel::skipHints(true);
        Singleton<GamePadHandler>::instance()->setBackend(nullptr);
    }

    void seconds(double s)
    {
        const double until = GameClock::get()->currentTime() + s;
        for (int i = 0; i < int(s * 600.0) + 60 && GameClock::get()->currentTime() < until; ++i)
            run.frame();
    }
    void hold(Key::Code key, double s = 0.5)
    {
        run.keyDown(key);
        seconds(s);
        run.keyUp(key);
        seconds(0.2);
    }
    // A scripted pad, its pressures at rest, found by the next device scan.
    void plugPad() { run.plugPad(); }
    // Return on the title, then the main menu's knob faded in.
    void mainMenu()
    {
        seconds(1.0);
        hold(Key::Return, 0.1);
        seconds(2.5);
    }
    // On from the main menu to the mode knob, faded in.
    void modeKnob()
    {
        mainMenu();
        hold(Key::Down);
        hold(Key::Space, 0.1);
        seconds(2.5);
    }
    // Tag on the mode knob, then the player menu once the pads are counted.
    void playerMenu()
    {
        modeKnob();
        hold(Key::Right);
        hold(Key::Space, 0.1);
        seconds(4.0);
    }
    static void seat(const std::vector<uint32_t>& characters)
    {
        for (uint32_t p = 0; p < SessionManager::characterCount; ++p)
            session()->participants[p] = p < characters.size() ? characters[p] : SessionManager::none;
        session()->numPlayers = static_cast<uint32_t>(characters.size());
    }

    // Every camera's window at this size, as the window's size gives it.
    static void windowSize(glm::ivec2 size)
    {
        for (Camera2D* camera : Singleton<RenderManager>::instance()->activeCameras())
            camera->setViewportSize(size);
    }

    // The texts of the last frame, on any layer, and the icons on the
    // interface layers (not the views' own images on the display layers),
    // by the camera that draws them; nothing faded out.
    std::vector<ScreenBox> drawn() const
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        std::map<const RenderInfo*, const RenderBase2D*> renderers;
        for (uint32_t type = 0; type < components->typeCount(); ++type) {
            if (!components->implements(type, RenderBase2D::_info.id, true))
                continue;
            std::vector<Component*> ofType;
            components->getComponents(ofType, type);
            for (Component* component : ofType)
                renderers[&static_cast<RenderBase2D*>(component)->renderInfo()] = static_cast<RenderBase2D*>(component);
        }
        std::vector<ScreenBox> out;
        for (const LevelHarness::Face& face : run.faces()) {
            const auto found = renderers.find(face.info);
            const RenderBase2D* component = found == renderers.end() ? nullptr : found->second;
            if (!component || !component->owner || face.colour.a < 0.02f)
                continue;
            const Node* node = component->owner;
            const auto* label = dynamic_cast<const BitmapFontLabel*>(component);
            const bool screen = Layer::isScreenLayer(face.layer);
            const bool interface = face.layer >= Layer::UI && face.layer <= Layer::UI2;
            if (!label && (!interface || isBackdrop(node)))
                continue;
            const glm::vec2 half = 0.5f * component->size();
            const glm::vec2 centre = component->center();
            for (Camera2D* camera : Singleton<RenderManager>::instance()->activeCameras()) {
                if (!camera->shouldDrawLayer(static_cast<Layer::Value>(face.layer)))
                    continue;
                const glm::mat4 toClip =
                    screen ? camera->designProjection()
                           : camera->projection() * camera->parallaxView(static_cast<Layer::Value>(face.layer));
                const glm::ivec4 view = camera->viewport();
                std::string what = node->pathName();
                if (label) {
                    const std::string text = label->text();
                    what += " \"" + text.substr(0, text.find('\n')) + (text.find('\n') != std::string::npos ? "...\"" : "\"");
                }
                ScreenBox box{what,
                              glm::vec2(1e9f), glm::vec2(-1e9f), view, label != nullptr};
                for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                    const glm::vec2 world = face.transform * glm::vec3(centre + corner * half, 1.0f);
                    const glm::vec4 clip = toClip * glm::vec4(world, 0.0f, 1.0f);
                    const glm::vec2 pixel = glm::vec2(view.x, view.y) +
                                            (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(view.z, view.w);
                    box.min = glm::min(box.min, pixel);
                    box.max = glm::max(box.max, pixel);
                }
                if (label) {
                    box.pixelsPerUnit = (box.max - box.min) / glm::max(2.0f * half, glm::vec2(1e-6f));
                    const std::string text = label->text();
                    box.lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
                }
                out.push_back(box);
            }
        }
        return out;
    }

    // What is wrong with the screen: a text closer to another text or an
    // icon than a gap of 8 pixels (of 1080 rows), a text partly out of its
    // view, a line lower than 27 pixels (of 1080: three quarters of the
    // font's line at its own size) or a text squeezed out of proportion.
    // A text wholly out of its view is not seen.
    static std::vector<std::string> faults(const std::vector<ScreenBox>& boxes)
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const ScreenBox& a = boxes[i];
            const glm::vec2 low(a.view.x, a.view.y), high = low + glm::vec2(a.view.z, a.view.w);
            const float rows = static_cast<float>(a.view.w) / 1080.0f;
            if (!a.text || glm::any(glm::lessThanEqual(a.max, low)) || glm::any(glm::greaterThanEqual(a.min, high)))
                continue;
            if (glm::any(glm::lessThan(a.min, low - 0.5f)) || glm::any(glm::greaterThan(a.max, high + 0.5f)))
                out.push_back(a.what + " reaches out of its view");
            const float line = (a.max.y - a.min.y) / static_cast<float>(a.lines);
            if (line < 27.0f * rows)
                out.push_back(a.what + ": lines of " + std::to_string(int(line)) + " pixels");
            const float aspect = a.pixelsPerUnit.x / a.pixelsPerUnit.y;
            if (aspect < 0.8f || aspect > 1.25f)
                out.push_back(a.what + " squeezed to " + std::to_string(int(aspect * 100.0f + 0.5f)) +
                              "% of its width");
            const float gap = 8.0f * rows;
            for (std::size_t j = 0; j < boxes.size(); ++j) {
                const ScreenBox& b = boxes[j];
                if (j == i || (b.text && j < i) || b.view != a.view)
                    continue;
                const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
                if (hi.x - lo.x > -gap && hi.y - lo.y > -gap)
                    out.push_back(a.what + (hi.x > lo.x && hi.y > lo.y ? " over " : " against ") + b.what);
            }
        }
        return out;
    }

    static SessionManager* session() { return Singleton<SessionManager>::instance(); }

    LevelHarness run{LevelHarness::Backend::Recording};

private:
    static bool isBackdrop(const Node* node)
    {
        const char* name = node->givenName();
        return name && std::any_of(std::begin(kBackdrops), std::end(kBackdrops),
                                   [name](const char* backdrop) { return std::strcmp(name, backdrop) == 0; });
    }
};

TEST_P(Screen, NoTextCoversATextOrAnIconAndEveryTextStaysInItsView)
{
    const LayoutCase& c = GetParam();
    if (!c.seats.empty())
        seat(c.seats);
    ASSERT_TRUE(run.loadLevel(c.level));
    c.drive(*this);
    for (const glm::ivec2 size : {glm::ivec2(1920, 1080), glm::ivec2(1280, 720)}) {
        windowSize(size);
        run.frame();
        const std::vector<ScreenBox> boxes = drawn();
        ASSERT_FALSE(boxes.empty()) << "nothing drawn";
        std::ostringstream said;
        for (const std::string& fault : faults(boxes))
            said << "\n  " << fault;
        EXPECT_TRUE(said.str().empty()) << "at " << size.x << " x " << size.y << ":" << said.str();
    }
}

const std::vector<uint32_t> kPair{0, 1};
const std::vector<uint32_t> kPetrify{4, 0, 1};

// An arena once its loading screen has faded and its rules panel shows.
LayoutCase match(const char* name, uint32_t level, const std::vector<uint32_t>& characters)
{
    return {name, level, [](Screen& s) { s.seconds(1.0); }, characters};
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Screen,
    ::testing::Values(
        // The front end: the title once the intro has ended, the main menu
        // at rest (campaign) and turned to multiplayer, the mode knob turned
        // to Tag and to King of the Beacon, the player menu with the keyboard
        // alone and with four pads (their knobs and the help's text page).
        LayoutCase{"title", 0, [](Screen& s) { s.seconds(25.0); }},
        LayoutCase{"mainMenu", 0, [](Screen& s) { s.mainMenu(); }},
        LayoutCase{"mainMenuMultiplayer", 0,
                   [](Screen& s) {
                       s.mainMenu();
                       s.hold(Key::Down);
                   }},
        LayoutCase{"mainMenuLevel28", 28, [](Screen& s) { s.mainMenu(); }},
        LayoutCase{"modeKnobTag", 0,
                   [](Screen& s) {
                       s.modeKnob();
                       s.hold(Key::Right);
                   }},
        LayoutCase{"modeKnobKing", 0,
                   [](Screen& s) {
                       s.modeKnob();
                       s.hold(Key::Left);
                   }},
        LayoutCase{"playerMenuKeyboardAlone", 0, [](Screen& s) { s.playerMenu(); }},
        LayoutCase{"playerMenuFourPads", 0,
                   [](Screen& s) {
                       s.playerMenu();
                       for (int i = 0; i < 3; ++i)
                           s.plugPad();
                       // The next count of the pads, then the help's pages: a
                       // picture, a picture, then the text.
                       s.seconds(3.5 + 12.5);
                   }},
        // Each arena as its round starts: the players' blocks, the clock of
        // the Ruridur rounds (two views), the rules panel.
        match("tagDoublepit", 29, kPair), match("dominationSummit", 30, kPair), match("kingSummit", 31, kPair),
        match("tagSummit", 32, kPair), match("dominationTree", 33, kPair), match("tagTree", 34, kPair),
        match("dominationValley", 35, kPair), match("kingValley", 36, kPair), match("tagValley", 37, kPair),
        match("ruridurFourStone", 21, kPetrify), match("ruridurEight", 22, kPetrify),
        // The campaign's display: hearts, shards, the area's emblem and the
        // tutorial's flap prompt.
        LayoutCase{"tutorial", 1, [](Screen& s) { s.seconds(2.5); }},
        LayoutCase{"karstSubpeak", 10, [](Screen& s) { s.seconds(1.0); }},
        LayoutCase{"testPedestal", 25, [](Screen& s) { s.seconds(1.0); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
