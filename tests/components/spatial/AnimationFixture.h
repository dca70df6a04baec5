#pragma once
// Nodes and components as a level builds them, a game clock set by hand, and
// animations entered with the animation manager the way resource files do.
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Singleton.h"
#include "graphics/animation/AnimationManager.h"
#include "support/ComponentXml.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

class HandClock final : public VRN::GameClock {
public:
    float currentTime() const override { return static_cast<float>(time); }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return paused; }
    void setPaused(bool on) override { paused = on; }

    double time = 0.0;
    bool paused = false;
};

class AnimationFixture : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        clock.time = 100.0;
        VRN::GameClock::install(&clock);
    }

    void TearDown() override
    {
        clearScene();
        animations()->unloadAll();
        VRN::Singleton<VRN::EventManager>::instance()->clear();
        VRN::GameClock::install(nullptr);
        VRN::ClearSymbols();
    }

    static VRN::AnimationManager* animations() { return VRN::Singleton<VRN::AnimationManager>::instance(); }

    template <class T>
    static T* add(VRN::Node* node, const char* xml)
    {
        return TestSupport::addFromXml<T>(node, xml);
    }

    // An "animation" element as a resource file holds it, entered under name.
    static VRN::Animation* animation(const char* name, const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        EXPECT_NE(document.RootElement(), nullptr) << xml;
        std::unique_ptr<VRN::Animation::Def> def(animations()->createDefFromXml(document.RootElement()));
        return def ? animations()->load(VRN::Symbolize(name), def.get()) : nullptr;
    }

    // A bundle whose members are the given elements, in order, as a bundle
    // file lists them.
    static VRN::Animation* bundle(const char* name, const std::vector<std::string>& members)
    {
        VRN::Animation* parent = animation(name, "<animation/>");
        for (const std::string& xml : members) {
            TiXmlDocument document;
            document.Parse(xml.c_str());
            EXPECT_NE(document.RootElement(), nullptr) << xml;
            std::unique_ptr<VRN::Animation::Def> def(animations()->createDefFromXml(document.RootElement()));
            auto* child = new VRN::Animation();
            child->fromDef(def.get());
            child->bundleParent = parent;
            child->name = VRN::FixedSymbolize(VRN::AnimationManager::childName(name, *child).c_str());
            parent->children.push_back(child);
        }
        return parent;
    }

    static void stage(VRN::Node* root, VRN::InitStage stage) { root->callInit(nullptr, stage); }
    // Stages 2, 3 and 4, as a level load runs them once its tree exists.
    static void loadLevel(VRN::Node* root)
    {
        stage(root, VRN::INIT_TREE_BUILT);
        stage(root, VRN::INIT_LEVEL_LOADED);
        stage(root, VRN::INIT_LEVEL_STARTED);
    }

    HandClock clock;
};

// Counts a named event's emissions and keeps their payloads, in order.
class EventLog {
public:
    void listen(const char* name, std::vector<std::string>* journal)
    {
        VRN::EventSignal* signal = VRN::Singleton<VRN::EventManager>::instance()->getEvent(name);
        auto* entry = new Entry{name, journal, {}};
        m_entries.emplace_back(entry);
        signal->connectMethod<Entry, &Entry::fired>(entry);
    }

private:
    struct Entry {
        std::string name;
        std::vector<std::string>* journal;
        void fired(void* payload)
        {
            journal->push_back(name);
            payloads.push_back(payload);
        }
        std::vector<void*> payloads;
    };

public:
    const std::vector<void*>& payloads(std::size_t i) const { return m_entries[i]->payloads; }

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
};
