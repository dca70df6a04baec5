#pragma once
// Node trees with logic components read from XML as levels are, the named
// events, game-time tasks on a hand-set clock and the level's property
// references, all fresh per test.
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/TaskManager.h"
#include "support/NodeFixture.h"
#include "support/TaskClock.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace EventLogicTests {

inline VRN::EventManager* events() { return VRN::Singleton<VRN::EventManager>::instance(); }
inline VRN::TaskManager* tasks() { return VRN::Singleton<VRN::TaskManager>::instance(); }
inline VRN::NodeManager* nodes() { return VRN::Singleton<VRN::NodeManager>::instance(); }

// Counts the emissions of one event and keeps their payloads.
struct Listener {
    std::vector<void*> payloads;
    void hit(void* payload) { payloads.push_back(payload); }
    std::size_t count() const { return payloads.size(); }
    void listen(const char* name)
    {
        events()->getEvent(VRN::Symbolize(name))->connectMethod<Listener, &Listener::hit>(this);
    }
    ~Listener() { events()->disconnectReceiver(this); }
};

class EventLogicFixture : public NodeFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        events()->clear();
        startTaskClock(tasks(), 64);
        VRN::Singleton<VRN::PropertyReferenceManager>::instance()->init();
    }

    void TearDown() override
    {
        // Components leave before the events they joined.
        nodes()->deleteAll();
        stopTaskClock(tasks());
        VRN::Singleton<VRN::PropertyReferenceManager>::instance()->clear();
        events()->clear();
        NodeFixture::TearDown();
    }

    // The tree of the element, built as the loader builds it (through init
    // stage 2); null with a failure for bad XML.
    static VRN::Node* load(const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        if (document.Error() || !document.RootElement()) {
            ADD_FAILURE() << "not an XML element: " << xml;
            return nullptr;
        }
        VRN::Node* node = nodes()->createFromXml(document.RootElement(), "level");
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Init stages 3 and 4, as a level load ends.
    static void start(VRN::Node* node)
    {
        node->callInit(nullptr, VRN::INIT_LEVEL_LOADED);
        node->callInit(nullptr, VRN::INIT_LEVEL_STARTED);
    }
    template <class T>
    static T* component(const char* path)
    {
        VRN::Node* node = nodes()->getNode(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->getComponent<T>() : nullptr;
    }

    static void send(const char* name, void* payload = nullptr) { events()->emitEvent(VRN::Symbolize(name), payload); }

    // Game time moves on and due tasks run, as once per frame.
    static void advance(float seconds)
    {
        clock() += seconds;
        tasks()->update();
    }
    // Simulation ticks of the component stage 4.
    static void ticks(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            VRN::Singleton<VRN::ComponentManager>::instance()->updateComponents(VRN::UPDATE_4);
    }
};

} // namespace EventLogicTests
