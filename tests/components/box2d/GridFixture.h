#pragma once
// A physics scene with one active camera whose world frame the grids cover,
// a clock the tests set, and helpers that load grids from XML as a level does.
#include "components/box2d/PhysicsFixture.h"

#include "components/box2d/CollisionGrid.h"
#include "components/box2d/ForceGrid.h"
#include "components/box2d/Terrain.h"
#include "components/geometry/ForceGridResourceManager.h"
#include "core/GameClock.h"
#include "core/Symbols.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <string>
#include <vector>

// Game time and the simulation tick count, set by hand.
class TestClock final : public VRN::GameClock {
public:
    float currentTime() const override { return now; }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    unsigned tickCount() const override { return ticks; }
    void setTimeScale(float value) override { scale = value; }
    float timeScale() const override { return scale; }

    float now = 0.0f;
    unsigned ticks = 0;
    float scale = 1.0f;
};

class GridFixture : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        VRN::Singleton<VRN::ConfigurationManager>::instance()->init();
        configure(R"(<config><collisionCategories>
            <environment value="1"/><object value="2"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        camera = new VRN::Camera2D("camera1");
        camera->init();
        renderManager()->registerCamera(camera);
        renderManager()->useDirectorsCam(false);
        VRN::GameClock::install(&clock);
    }

    void TearDown() override
    {
        VRN::GameClock::install(nullptr);
        renderManager()->unloadCameras();
        forceGrids()->unloadAll();
        forceGrids()->registerDefault();
        PhysicsFixture::TearDown();
    }

    static VRN::RenderManager* renderManager() { return VRN::Singleton<VRN::RenderManager>::instance(); }
    static VRN::ForceGridResourceManager* forceGrids()
    {
        return VRN::Singleton<VRN::ForceGridResourceManager>::instance();
    }

    // A loaded force-grid resource of that name; the next processed batch
    // unloads it unless requested again (as a level load does).
    static void addResource(const char* name, std::vector<glm::vec2> forces, bool process = true)
    {
        auto* def = new VRN::ForceGridResource::Def();
        def->forces = std::move(forces);
        forceGrids()->requestResource(VRN::FixedSymbolize(name), def);
        if (process)
            forceGrids()->processRequests();
    }

    // A force grid built from its element, as object loading builds it.
    VRN::ForceGrid* addForceGrid(const std::string& attributes = "", const char* nodeName = "forceGrid")
    {
        VRN::Node* node = make(nodeName);
        return TestSupport::addFromXml<VRN::ForceGrid>(node, ("<ForceGrid " + attributes + "/>").c_str());
    }

    // A collision grid through the stages of a level load.
    VRN::CollisionGrid* addCollisionGrid(const std::string& attributes = "", VRN::Node* node = nullptr)
    {
        if (!node)
            node = make("collisionGrid");
        auto* grid = TestSupport::addFromXml<VRN::CollisionGrid>(node, ("<CollisionGrid " + attributes + "/>").c_str());
        build(node);
        loaded(node);
        return grid;
    }

    // A body of the type with a box fixture of the category, centred at the
    // position and turned by the angle.
    VRN::Node* addBlock(const char* name, glm::vec2 position, glm::vec2 halfSize, int32_t type = b2_staticBody,
                        const char* category = "environment", float angle = 0.0f, bool sensor = false)
    {
        VRN::Node* node = make(name);
        node->setPosition(position);
        node->setRotation(angle);
        addBody(node, type);
        const std::string x = std::to_string(halfSize.x);
        const std::string y = std::to_string(halfSize.y);
        const std::string path =
            addOutline(node, "-" + x + " -" + y + ", " + x + " -" + y + ", " + x + " " + y + ", -" + x + " " + y);
        addFixture(node, "<Box2dFixture shapeType=\"polygon\"" + pathAttribute(path) + " collisionCategory=\"" +
                             category + "\" sensor=\"" + (sensor ? "true" : "false") + "\"/>");
        return node;
    }

    VRN::Camera2D* camera = nullptr;
    TestClock clock;
};
