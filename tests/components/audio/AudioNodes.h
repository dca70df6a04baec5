#pragma once
// Sound components on nodes built from XML as a level gives them, over the
// offline mixer: a node pool, fresh component pools and an empty event
// registry per test.
#include "audio/SoundService.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"

#include <tinyxml.h>

#include <string>

class AudioNodes : public SoundService {
protected:
    void SetUp() override
    {
        VRN::Singleton<VRN::ComponentManager>::instance()->recreatePools();
        VRN::Singleton<VRN::NodeManager>::instance()->initScene(64);
        VRN::Singleton<VRN::NodeManager>::instance()->setSceneState(0);
        SoundService::SetUp();
    }

    void TearDown() override
    {
        VRN::Singleton<VRN::NodeManager>::instance()->deleteAll();
        VRN::Singleton<VRN::NodeManager>::instance()->initScene(0);
        VRN::Singleton<VRN::ComponentManager>::instance()->recreatePools();
        VRN::Singleton<VRN::EventManager>::instance()->clear();
        SoundService::TearDown();
    }

    // The node tree of one <node> element, built and loaded as a level load
    // does; with fresh, the nodes made before are deleted first.
    static VRN::Node* build(const std::string& xml, bool fresh = true)
    {
        auto* nodes = VRN::Singleton<VRN::NodeManager>::instance();
        if (fresh)
            nodes->deleteAll();
        TiXmlDocument document;
        document.Parse(xml.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc() << "\n" << xml;
        VRN::Node* root = document.Error() ? nullptr : nodes->createFromXml(document.RootElement(), "level");
        EXPECT_NE(root, nullptr) << xml;
        if (root) {
            root->callInit(nullptr, VRN::INIT_TREE_BUILT);
            root->callInit(nullptr, VRN::INIT_LEVEL_LOADED);
        }
        return root;
    }

    template <class T>
    static T* component(const char* path)
    {
        VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNode(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->getComponentThatImplements<T>() : nullptr;
    }

    // Lets the mixer run past a short sound and delivers the voice ends.
    void finish(unsigned frames = 2000)
    {
        out->render(frames);
        manager->update();
    }
};
