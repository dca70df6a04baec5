// The state machines of every creature template of the game's data, built
// for a creature placed in a level (stage 2 as its tree is read, stages 3
// and 4 with the whole level, type by type) and for one spawned after the
// load (every stage at once, in the template's component order): the two
// must be the same machine, written out as text. And each machine's answer
// to a missing component: one line, and what reads it left out.
#include "support/LevelHarness.h"

#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "components/spatial/AnimationStateMachine.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/stateMachine/StateTable.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// The names of the data's creature templates: those with a state machine,
// the player's bird aside.
std::vector<std::string> creatureTemplates()
{
    const char* data = std::getenv("VARNEL_DATA_DIR");
    const std::string path = std::string(data ? data : "") + "/Skylume/environments/game.templates.xml";
    TiXmlDocument document;
    std::vector<std::string> names;
    if (!document.LoadFile(path.c_str()) || !document.RootElement())
        return names;
    for (const TiXmlElement* shape = document.RootElement()->FirstChildElement(); shape;
         shape = shape->NextSiblingElement()) {
        bool machine = false;
        bool player = false;
        for (const TiXmlElement* component = shape->FirstChildElement(); component;
             component = component->NextSiblingElement()) {
            const std::string type = component->Value();
            machine = machine || type == "CreatureBrain" || type == "BirdStateMachine" ||
                      type == "MammalStateMachine" || type == "Elder";
            player = player || type == "PlayerInput";
        }
        if (machine && !player && shape->Attribute("templateName"))
            names.push_back(shape->Attribute("templateName"));
    }
    return names;
}

// Every machine on the creature's node, by its component's type.
std::string machinesOf(Node* creature)
{
    std::string text;
    const char* path = creature->pathName();
    if (auto* brain = creature->getComponent<CreatureBrain>(); brain && brain->stateMachine())
        text += "CreatureBrain\n" + StateTable::describe(*brain->stateMachine(), path);
    std::vector<Component*> machines;
    Singleton<ComponentManager>::instance()->getComponentsThatImplement(machines, AnimationStateMachine::_info.id,
                                                                       creature->components());
    for (Component* component : machines)
        if (StateMachine* machine = static_cast<AnimationStateMachine*>(component)->stateMachine())
            text += std::string(component->info->name) + "\n" + StateTable::describe(*machine, path);
    return text;
}

bool within(const Node* node, const std::set<const Node*>& roots)
{
    for (; node; node = node->parent())
        if (roots.count(node))
            return true;
    return false;
}

// Stages 3 and 4 as a level load gives them: every component of the scene
// type by type (here only those of the placed trees, the level has had its own).
void initAsTheLevelLoadDoes(const std::set<const Node*>& roots)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    std::vector<Component*> ordered;
    for (uint32_t type = 0; type < components->typeCount(); ++type) {
        IComponentPool* pool = components->pool(type);
        if (!pool)
            continue;
        std::vector<Component*> all;
        pool->getActiveComponents(all);
        for (Component* component : all)
            if (within(component->owner, roots))
                ordered.push_back(component);
    }
    for (Component* component : ordered)
        component->init(nullptr, INIT_LEVEL_LOADED);
    for (Component* component : ordered)
        component->init(nullptr, INIT_LEVEL_STARTED);
}

TEST(CreatureMachines, APlacedAndASpawnedCreatureOfEachTemplateBuildTheSameMachines)
{
    LevelHarness run{LevelHarness::Backend::Recording};
    // The eagles' gorge: the game's templates, a bird named "hoopoe" and the eyrie.
    ASSERT_TRUE(run.loadLevel(12u));
    Node* eyrie = LevelHarness::node("eyrie");
    ASSERT_NE(eyrie, nullptr);
    ASSERT_NE(eyrie->getComponent<Housing>(), nullptr);

    // Every dweller lives in the eyrie, so that its brain rows are bound.
    TemplateManager* templates = Singleton<TemplateManager>::instance();
    std::vector<std::pair<NodeTemplate*, std::string>> creatures;
    std::vector<std::pair<Dweller::Def*, const char*>> homes;
    for (const std::string& name : creatureTemplates()) {
        NodeTemplate* shape = templates->getNodeTemplate(name.c_str());
        ASSERT_NE(shape, nullptr) << name;
        creatures.emplace_back(shape, name);
        for (ComponentTemplate* component : shape->componentTemplates)
            if (component->type && std::strcmp(component->type, "Dweller") == 0 && component->def) {
                auto* def = static_cast<Dweller::Def*>(component->def);
                homes.emplace_back(def, def->housingName);
                def->housingName = eyrie->pathName();
            }
    }
    ASSERT_GE(creatures.size(), 15u) << "the data's creature templates were found";

    NodeManager* nodes = Singleton<NodeManager>::instance();
    const uint32_t loaded = nodes->sceneState();
    nodes->setSceneState(0);
    std::vector<Node*> placed;
    std::set<const Node*> roots;
    for (const auto& [shape, name] : creatures) {
        placed.push_back(shape->createObject(nullptr, nullptr));
        ASSERT_NE(placed.back(), nullptr) << name;
        roots.insert(placed.back());
    }
    initAsTheLevelLoadDoes(roots);
    nodes->setSceneState(loaded);

    const bool print = std::getenv("VARNEL_PRINT_MACHINES") != nullptr;
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        SCOPED_TRACE(creatures[i].second.c_str());
        Node* spawned = creatures[i].first->createObject(nullptr, nullptr);
        ASSERT_NE(spawned, nullptr);
        const std::string asPlaced = machinesOf(placed[i]);
        const std::string asSpawned = machinesOf(spawned);
        EXPECT_FALSE(asPlaced.empty());
        EXPECT_EQ(asPlaced, asSpawned);
        if (print)
            std::cout << "== " << creatures[i].second << " placed\n"
                      << asPlaced << "== " << creatures[i].second << " spawned\n"
                      << asSpawned;
    }
    for (const auto& [def, home] : homes)
        def->housingName = home;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Every machine of the game leaves out the transitions that read a missing
// component and says so once; the rest of the machine stands.
TEST(CreatureMachines, AMissingPartIsNamedOnceAndWhatReadsItLeftOut)
{
    struct Case {
        const char* machine;
        const char* node; // the creature, its missing part left out
        const char* line;  // the one line about it
        const char* gone;  // no transition reads this
        const char* kept;  // a transition that stays
    };
    const Case cases[] = {
        {"BirdStateMachine",
         R"(<node name="partialBird"><Pilot/><BirdStateMachine/><BirdFlyingMovement/><BirdFoldMovement/></node>)",
         "BirdStateMachine on \"partialBird\": no BirdCollision; the transitions that read it are left out",
         "BirdCollision.", "-> nosedive if Pilot.isFolding"},
        {"MammalStateMachine",
         R"(<node name="partialMammal"><MammalPilot/><Box2dBody/><MammalStateMachine/>
            <node name="body"><NodeAnimator/></node></node>)",
         "MammalStateMachine on \"partialMammal\": no MammalMovement; the transitions that read it are left out",
         "MammalMovement.", "-> walk if MammalPilot.isWalking"},
        {"CreatureBrain",
         R"(<node name="partialDaw"><Pilot/><CreatureBrain/><FlyToPosition/><Pathfinder/><TargetGrabber/>
            <Flee foeName="hoopoe"/></node>)",
         "Flee on \"partialDaw\": no Dweller; the transitions that read it are left out", "Dweller.",
         "-> tease if not Flee.isFleeing"},
        {"Lux",
         R"(<node name="partialLux"><Box2dBody/><MammalPilot/><MammalMovement/><MammalStateMachine/><Grabber/>
            <CreatureBrain/><AnimationController/><Lux/><node name="body"><NodeAnimator/></node></node>)",
         "Lux on \"partialLux\": no NodeAnimator on the child \"body.head\"; the transitions that read it are left out",
         "-> eating if NodeAnimator", "-> biting on bite"},
    };
    LevelHarness run{LevelHarness::Backend::Recording};
    ASSERT_TRUE(run.loadLevel(12u));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        LogCapture log;
        TiXmlDocument document;
        document.Parse(c.node);
        ASSERT_NE(document.RootElement(), nullptr);
        Node* creature = Singleton<NodeManager>::instance()->create(document.RootElement()->Attribute("name"), "level");
        creature->loadFromXml(document.RootElement(), "level");
        const std::string machines = machinesOf(creature);
        EXPECT_EQ(occurrences(log.text(), c.line), 1u) << log.text();
        EXPECT_EQ(occurrences(log.text(), "the transitions that read it"), 1u) << log.text();
        EXPECT_EQ(machines.find(c.gone), std::string::npos) << machines;
        EXPECT_NE(machines.find(c.kept), std::string::npos) << machines;
    }
}

} // namespace
