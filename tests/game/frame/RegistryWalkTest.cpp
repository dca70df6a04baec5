// The game as a whole. Every level of the registry, loaded in turn by the
// engine's frame and left to run for three seconds with nobody at the
// controls, says no word of warning or error about its data and draws no
// sprite with the stand-in for a texture it does not load. Every level is
// reached the way a player reaches it: the exits of the level files name
// registered levels of their own mode, and from the tutorial's pedestal the
// exits and the pedestals' next-level steps lead to every campaign level
// but the test pages, which lead into one another.
#include "support/LevelHarness.h"

#include "components/rendering/SpriteRenderer.h"
#include "components/rendering/TexturedPathRenderer.h"
#include "core/NodeManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/Singleton.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

// Collects the warnings and errors logged while it lives, each with the
// origin the log recorded for it.
class Complaints {
public:
    Complaints()
    {
        m_previous = logger.setSink([this](const char* text, size_t length) {
            if (logger.severity == Logger::Info)
                return;
            m_text += logger.sourceFile + ":" + std::to_string(logger.sourceLine) + ": ";
            m_text.append(text, length);
        });
    }
    ~Complaints() { logger.setSink(m_previous); }
    Complaints(const Complaints&) = delete;
    Complaints& operator=(const Complaints&) = delete;

    const std::string& text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    std::string m_text;
    Logger::Sink m_previous;
};

// The live sprites and textured outlines that show the stand-in checker, a
// texture name the level does not load (each with its node), in one line.
std::string texturesNotLoaded()
{
    const Texture* standIn = Singleton<TextureManager>::instance()->get("defaultTexture");
    std::vector<Node*> nodes;
    Singleton<NodeManager>::instance()->getActiveElementArray(&nodes);
    std::set<std::string> missing;
    for (Node* node : nodes) {
        std::vector<Component*> pictures;
        node->getComponentsThatImplement(&pictures, static_cast<unsigned>(SpriteRenderer::_info.id));
        node->getComponentsThatImplement(&pictures, static_cast<unsigned>(TexturedPathRenderer::_info.id));
        for (Component* component : pictures)
            if (static_cast<SpriteRendererBase*>(component)->textureObject() == standIn)
                missing.insert(node->pathName() ? node->pathName() : "?");
    }
    std::string text;
    for (const std::string& entry : missing)
        text += entry + "; ";
    return text;
}

TEST(RegistryWalk, EveryLevelLoadsAndRunsThreeSecondsWithoutAComplaint)
{
    LevelHarness run(LevelHarness::Backend::Recording);
    GameStateManager* states = Singleton<GameStateManager>::instance();
    const uint32_t count = states->levelCount();
    ASSERT_GT(count, 43u) << "the game's 43 levels and the samples behind them";
    Complaints complaints;
    for (uint32_t index = 0; index < count; ++index) {
        const std::string name = states->levelName(index);
        SCOPED_TRACE(name + " (" + std::to_string(index) + ")");
        complaints.clear();
        ASSERT_TRUE(run.loadLevel(index));
        EXPECT_EQ(std::string(states->currentStateName()), name);
        run.frame();
        // Nobody is hurt yet: no ring of hearts shows, also none of a bird
        // the level does not hold.
        for (const char* bird : {"hoopoe", "player1", "player2", "player3", "player4", "player5"}) {
            const std::string overlay = std::string("dyingOverlay_") + bird;
            EXPECT_TRUE(run.facesOf(overlay.c_str()).empty()) << overlay;
        }
        for (int frame = 1; frame < 180; ++frame)
            run.frame();
        EXPECT_EQ(complaints.text(), "");
        // A picture whose texture the level does not load shows the stand-in
        // checker instead, and nothing says so: every sprite's texture is loaded.
        EXPECT_EQ(texturesNotLoaded(), "");
    }
}

// What a level file leads to: the levels its exits load, and whether it has
// a pedestal (whose full ring steps to the next level of the mode).
struct Ways {
    std::vector<std::string> exits;
    bool pedestal = false;
};

void collectWays(const TiXmlElement* element, Ways& ways)
{
    for (; element; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Value(), "LoadLevel") == 0) {
            const char* name = element->Attribute("levelName");
            ways.exits.push_back(name ? name : "");
        }
        if (std::strcmp(element->Value(), "ShardDropZone") == 0)
            ways.pedestal = true;
        collectWays(element->FirstChildElement(), ways);
    }
}

Ways waysOf(const std::string& shortName)
{
    Ways ways;
    const std::string path = std::string(VARNEL_SOURCE_DIR) + "/data/Skylume/levels/" + shortName + ".objects.xml";
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(path.c_str())) << path << ": " << document.ErrorDesc();
    if (document.RootElement())
        collectWays(document.RootElement()->FirstChildElement(), ways);
    return ways;
}

class GameReach : public ::testing::Test {
protected:
    LevelHarness run{LevelHarness::Backend::Recording};
    GameStateManager* states = Singleton<GameStateManager>::instance();

    // The mode and short name of a registered level's full name.
    static std::pair<std::string, std::string> split(const char* fullName)
    {
        const char* dot = std::strchr(fullName, '.');
        return {std::string(fullName, dot), std::string(dot + 1)};
    }
    std::vector<std::string> modeList(const std::string& mode) const
    {
        std::vector<std::string> names;
        if (const std::vector<const char*>* levels = states->levelsOfGroup(mode.c_str()))
            names.assign(levels->begin(), levels->end());
        return names;
    }
};

TEST_F(GameReach, EveryExitNamesARegisteredLevelOfItsOwnMode)
{
    std::set<std::string> seen;
    for (uint32_t index = 0; index < states->levelCount(); ++index) {
        const auto [mode, name] = split(states->levelName(index));
        if (!seen.insert(name).second)
            continue; // one file serves several modes; checked under its first
        SCOPED_TRACE(states->levelName(index));
        const std::vector<std::string> list = modeList(mode);
        for (const std::string& exit : waysOf(name).exits)
            EXPECT_NE(std::find(list.begin(), list.end(), exit), list.end()) << "an exit into \"" << exit << "\"";
    }
}

// The campaign as a newcomer flies it: from the tutorial's pedestal the
// exits and the pedestals' next-level steps lead to every level of the
// campaign but its test pages (the levels named "test_..."), and into none
// of those; the test pages, opened by their index, lead into one another.
class CampaignWalk : public GameReach {
protected:
    void SetUp() override
    {
        campaign = modeList("Campaign");
        for (const std::string& name : campaign)
            ways[name] = waysOf(name);
    }
    static bool testPage(const std::string& name) { return name.rfind("test_", 0) == 0; }
    // Every level reached from `from`, each with the level whose way led into it.
    std::map<std::string, std::string> walk(const std::string& from)
    {
        std::map<std::string, std::string> cameFrom{{from, ""}};
        std::vector<std::string> open{from};
        while (!open.empty()) {
            const std::string level = open.back();
            open.pop_back();
            std::vector<std::string> next = ways[level].exits;
            if (ways[level].pedestal) {
                const auto at = std::find(campaign.begin(), campaign.end(), level);
                next.push_back(*(at + 1 == campaign.end() ? campaign.begin() : at + 1));
            }
            for (const std::string& name : next)
                if (ways.count(name) && cameFrom.emplace(name, level).second)
                    open.push_back(name);
        }
        return cameFrom;
    }

    std::vector<std::string> campaign;
    std::map<std::string, Ways> ways;
};

TEST_F(CampaignWalk, FromTheTutorialsPedestalEveryCampaignLevelIsReachedButNoTestPage)
{
    ASSERT_FALSE(campaign.empty());
    ASSERT_EQ(campaign.front(), "sp_tut_pedestal");
    ASSERT_TRUE(ways["sp_tut_pedestal"].pedestal) << "the tutorial's pedestal steps into the campaign";
    const std::map<std::string, std::string> reached = walk(campaign.front());
    int pages = 0;
    for (const std::string& name : campaign) {
        const auto found = reached.find(name);
        if (testPage(name)) {
            ++pages;
            EXPECT_EQ(found, reached.end()) << "the test page " << name << " is reached from "
                                            << (found != reached.end() ? found->second : "");
        } else {
            EXPECT_NE(found, reached.end()) << name << " is never reached from sp_tut_pedestal";
        }
    }
    EXPECT_EQ(pages, 4) << "test_flight, test_particles, test_pedestal, test_life";
}

TEST_F(CampaignWalk, EveryTestPageLeadsToEveryOther)
{
    for (const std::string& page : campaign) {
        if (!testPage(page))
            continue;
        const std::map<std::string, std::string> reached = walk(page);
        for (const std::string& other : campaign)
            if (testPage(other))
                EXPECT_TRUE(reached.count(other)) << other << " is never reached from " << page;
    }
}

// The README's table of levels has one row per registered level, in the
// registry's order, each with its index and full name.
TEST_F(GameReach, TheReadmeListsEveryLevelOfTheRegistry)
{
    std::ifstream readme(std::string(VARNEL_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme.good());
    const std::regex row(R"(^\| (\d+) \| ([A-Za-z]+\.\w+) \|)");
    std::vector<std::string> listed;
    bool inLevels = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("### ", 0) == 0)
            inLevels = line == "### The levels";
        std::smatch match;
        if (inLevels && std::regex_search(line, match, row))
            listed.push_back(match[1].str() + " " + match[2].str());
    }
    std::vector<std::string> registered;
    for (uint32_t index = 0; index < states->levelCount(); ++index)
        registered.push_back(std::to_string(index) + " " + states->levelName(index));
    EXPECT_EQ(listed, registered);
}

} // namespace
