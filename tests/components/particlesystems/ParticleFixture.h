#pragma once
// Particle systems loaded from level XML with the GL layer recording, ticked
// and viewed by hand; a seeded C library generator per test.
#include "graphics/RenderFixture.h"

#include "components/particlesystems/ParticleSystem.h"

#include <cstdlib>
#include <string>

namespace VRN::RenderTests {

class ParticleFixture : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        std::srand(7);
    }

    // A root node of the elements at the position, stages 0 to 2 run and its
    // transforms updated.
    Node* loadNode(const std::string& elements, const char* position = "0 0")
    {
        const std::string xml = "<node name=\"p" + std::to_string(++m_made) + "\" layer=\"main\" position=\""
            + position + "\">" + elements + "</node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr) << xml;
        nodes()->update();
        return node;
    }

    template <class T>
    static T* first(Node* node)
    {
        return node ? node->getComponentThatImplements<T>() : nullptr;
    }

    // A system that needs no camera, loaded on its own node.
    ParticleSystem* loadSystem(const std::string& attributes, const std::string& siblings = "")
    {
        Node* node = loadNode("<ParticleSystem needsCamera=\"false\" " + attributes + "/>" + siblings);
        ParticleSystem* system = first<ParticleSystem>(node);
        EXPECT_NE(system, nullptr);
        if (system)
            system->update(UPDATE_16);
        return system;
    }

    static void ticks(ParticleSystem* system, int n)
    {
        for (int i = 0; i < n; ++i)
            system->update(UPDATE_8);
    }

    static constexpr float Tick = 1.0f / 300.0f;

private:
    int m_made = 0;
};

} // namespace VRN::RenderTests
