// Every campaign level reads: drawn by Mesa in a window (under Xvfb) through
// the level's own colour grade, the bird stands out from the landscape
// around it, at the hour the level starts at and at midnight, the darkest
// hour of the day's grade (the forest's pedestal turns the day past it, the
// demo's day passes it every minute).
//
// The measure: luma is 0.2126 R + 0.7152 G + 0.0722 B of the 8-bit window
// pixels. The pixels the bird covers differ on average by MinLumaGap at
// least from the mean luma of a ring of pixels around the bird's screen
// box (drawn without the bird). The bird's pixels are those that change when
// the bird is taken out or drawn black, in frames of no time (the night's
// grain stays put). A bird of one tone with the hills, or a night so dark
// that everything is near black, stays below it.
#include "support/LevelHarness.h"

#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "components/rendering/RenderBase2D.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "environment/Daytime.h"
#include "session/SessionManager.h"
#include "graphics/RenderManager.h"
#include "platform/OpenGL/GLTestWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

constexpr double MinLumaGap = 24.0;
// Pixels around the bird's screen box (in the 640 x 360 window, where the
// bird is about 30 pixels long).
constexpr int RingWidth = 12;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    double luma(int x, int y) const
    {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(x)) * 4];
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    }
    bool differs(const Picture& other, int x, int y) const
    {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(other.rgba[i + c])) > 2)
                return true;
        return false;
    }
};

struct Contrast {
    int birdPixels = 0;
    double ring = 0.0; // mean luma around the bird
    double gap = 0.0;  // mean of |luma of a bird pixel - ring|
};

class BirdContrast : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        Singleton<VarnelGames::SessionManager>::instance()->init();
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        run->onDrawn([](void* self) { static_cast<BirdContrast*>(self)->readWindow(); }, this);
    }
    void TearDown() override
    {
        run.reset();
        Singleton<VarnelGames::SessionManager>::instance()->init();
    }

    void readWindow()
    {
        const glm::ivec2 size = LevelHarness::readWindowPixels(last.rgba);
        last.width = size.x;
        last.height = size.y;
    }

    // A frame of no time: the picture of the same moment.
    Picture still()
    {
        run->frame(0.0);
        return last;
    }

    static std::vector<RenderBase2D*> birdRenderers(Node* bird)
    {
        std::vector<Component*> found;
        bird->getComponentsOfChildren(&found, static_cast<unsigned>(RenderBase2D::_info.id), true, true);
        std::vector<RenderBase2D*> out;
        for (Component* component : found)
            out.push_back(static_cast<RenderBase2D*>(component));
        return out;
    }

    Contrast measure(Node* bird)
    {
        const std::vector<RenderBase2D*> renderers = birdRenderers(bird);
        std::vector<bool> shown;
        std::vector<glm::vec4> colours;
        for (RenderBase2D* renderer : renderers) {
            shown.push_back(renderer->visible());
            colours.push_back(renderer->blendColor());
        }
        const Picture with = still();
        for (std::size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->setBlendColor({0.0f, 0.0f, 0.0f, colours[i].a});
        const Picture black = still();
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            renderers[i]->setBlendColor(colours[i]);
            renderers[i]->setVisible(false);
        }
        const Picture without = still();
        for (std::size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->setVisible(shown[i]);

        // The bird's pixels and their screen box.
        std::vector<bool> isBird(static_cast<std::size_t>(with.width) * static_cast<std::size_t>(with.height));
        Contrast out;
        int left = with.width, right = -1, bottom = with.height, top = -1;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x)
                if (with.differs(without, x, y) || black.differs(without, x, y)) {
                    isBird[static_cast<std::size_t>(y) * static_cast<std::size_t>(with.width) +
                           static_cast<std::size_t>(x)] = true;
                    ++out.birdPixels;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
        if (out.birdPixels == 0)
            return out;
        int ringPixels = 0;
        for (int y = std::max(0, bottom - RingWidth); y <= std::min(with.height - 1, top + RingWidth); ++y)
            for (int x = std::max(0, left - RingWidth); x <= std::min(with.width - 1, right + RingWidth); ++x)
                if (x < left || x > right || y < bottom || y > top) {
                    out.ring += without.luma(x, y);
                    ++ringPixels;
                }
        out.ring /= std::max(ringPixels, 1);
        for (int y = bottom; y <= top; ++y)
            for (int x = left; x <= right; ++x)
                if (isBird[static_cast<std::size_t>(y) * static_cast<std::size_t>(with.width) +
                           static_cast<std::size_t>(x)])
                    out.gap += std::abs(with.luma(x, y) - out.ring);
        out.gap /= out.birdPixels;
        return out;
    }

    // Every Daytime of the level held at the hour (a cycling one stops).
    static void holdHour(float hour)
    {
        std::vector<Component*> daytimes;
        if (IComponentPool* pool = Singleton<ComponentManager>::instance()->pool(
                static_cast<uint32_t>(VarnelGames::Daytime::_info.id)))
            pool->getActiveComponents(daytimes);
        for (Component* daytime : daytimes) {
            daytime->owner->setProperty("Daytime", "cycle", false);
            static_cast<VarnelGames::Daytime*>(daytime)->setDaytime(hour);
        }
    }

    std::unique_ptr<LevelHarness> run;
    Picture last;
};

TEST_F(BirdContrast, TheBirdStandsOutFromTheLandscapeOnEveryCampaignLevelAtItsStartHourAndAtMidnight)
{
    const std::vector<const char*>* campaign = Singleton<GameStateManager>::instance()->levelsOfGroup("Campaign");
    ASSERT_NE(campaign, nullptr);
    ASSERT_GE(campaign->size(), 30u) << "levels 1-20, 23-27 and 38-42";
    for (const char* name : *campaign) {
        const std::string level = std::string("Campaign.") + name;
        SCOPED_TRACE(level);
        // Each level as it is entered first, at its own start hour.
        Singleton<VarnelGames::SessionManager>::instance()->init();
        ASSERT_TRUE(run->loadLevel(level.c_str()));
        // The level opens black and fades its loading screen out over half a second.
        for (int i = 0; i < 40; ++i)
            run->frame();
        Node* bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr);
        const Contrast start = measure(bird);
        holdHour(0.0f);
        const Contrast midnight = measure(bird);
        for (const auto& [hour, contrast] : {std::pair{"start", start}, std::pair{"midnight", midnight}}) {
            EXPECT_GT(contrast.birdPixels, 100) << hour << ": the bird is not on the screen";
            EXPECT_GE(contrast.gap, MinLumaGap) << hour << ": the bird's pixels differ from the luma around it ("
                                                << contrast.ring << ") by " << contrast.gap << " on average";
        }
    }
}

} // namespace
