// Scene-graph costs: building and destroying a tree from XML, and the world
// transforms of a large tree whose root moves every frame.
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

using VRN::Node;
using VRN::NodeManager;
using VRN::Singleton;

using VRN::BenchSupport::bootRegistries;

// A root with `groups` named children of `leaves` unnamed children each.
std::string treeXml(int groups, int leaves)
{
    std::string xml = "<level name=\"level\" position=\"1 2\">";
    for (int g = 0; g < groups; ++g) {
        xml += "<node name=\"group" + std::to_string(g) + "\" rotation=\"0.1\" scale=\"1 2\">";
        for (int l = 0; l < leaves; ++l)
            xml += "<node position=\"" + std::to_string(l) + " 0\" layer=\"main\"/>";
        xml += "</node>";
    }
    xml += "</level>";
    return xml;
}

// 1 + 50 + 50 * 99 = 5001 nodes.
void BM_BuildAndDestroyTreeFromXml(benchmark::State& state)
{
    bootRegistries();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->initScene(10000);
    TiXmlDocument document;
    document.Parse(treeXml(50, 99).c_str());
    const TiXmlElement* root = document.RootElement();
    for (auto _ : state) {
        Node* node = nodes->createFromXml(root, "level");
        benchmark::DoNotOptimize(node);
        nodes->destroy(node, false);
    }
    state.counters["nodes"] = 5001;
    nodes->initScene(0);
    VRN::ClearSymbols();
}
BENCHMARK(BM_BuildAndDestroyTreeFromXml)->Unit(benchmark::kMillisecond);

// 1 + 100 + 100 * 99 = 10001 nodes; every frame the root moves and every
// world transform is read again, then the node manager's update runs.
void BM_WorldTransformsWithMovingRoot(benchmark::State& state)
{
    bootRegistries();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->initScene(10001);
    Node* root = nodes->create("root", "level");
    for (int g = 0; g < 100; ++g) {
        Node* group = nodes->create(nullptr, "level");
        root->addChild(group->handle);
        group->setParent(root);
        group->setRotation(0.01f * static_cast<float>(g));
        for (int l = 0; l < 99; ++l) {
            Node* leaf = nodes->create(nullptr, "level");
            group->addChild(leaf->handle);
            leaf->setParent(group);
            leaf->setPosition(glm::vec2(static_cast<float>(l), 0.0f));
        }
    }
    std::vector<Node*> all;
    nodes->getActiveElementArray(&all);
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        root->setPosition(glm::vec2(x, 0.0f));
        for (Node* node : all)
            benchmark::DoNotOptimize(node->transformation());
        nodes->update();
    }
    state.counters["nodes"] = static_cast<double>(all.size());
    nodes->deleteAll();
    nodes->initScene(0);
    VRN::ClearSymbols();
}
BENCHMARK(BM_WorldTransformsWithMovingRoot)->Unit(benchmark::kMicrosecond);

// Nodes made from one template while a level runs, then destroyed one at a
// time oldest first: the time per node should not grow with their number.
void BM_SpawnFromTemplateAndDestroyOneByOne(benchmark::State& state)
{
    bootRegistries();
    const int count = static_cast<int>(state.range(0));
    NodeManager* nodes = Singleton<NodeManager>::instance();
    VRN::TemplateManager* templates = Singleton<VRN::TemplateManager>::instance();
    nodes->initScene(static_cast<uint32_t>(count) + 1);
    TiXmlDocument document;
    document.Parse("<t><node templateName=\"spark\" position=\"1 2\" layer=\"main\"/></t>");
    templates->parseScene(document.RootElement()->FirstChildElement(), "global");
    VRN::NodeTemplate* spark = templates->getNodeTemplate("spark");
    std::vector<Node*> made(static_cast<std::size_t>(count));
    for (auto _ : state) {
        for (Node*& node : made)
            node = spark->createObject(nullptr, "level");
        for (Node* node : made)
            nodes->destroy(node, false);
    }
    state.SetItemsProcessed(state.iterations() * count);
    templates->clear();
    nodes->deleteAll();
    nodes->initScene(0);
    VRN::ClearSymbols();
}
BENCHMARK(BM_SpawnFromTemplateAndDestroyOneByOne)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace
