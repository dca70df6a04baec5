// A node held on the default camera: where it goes, when a new offset and
// another mover take effect, on an inactive node and without a camera.
#include "environment/CameraFollower.h"

#include "components/rendering/SpriteRenderer.h"

#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/ComponentXml.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VRN;
using VarnelGames::CameraFollower;

namespace {

// Each test builds its follower node and any cameras itself; the cameras go back to the render
// manager at teardown.
class CameraFollowerTest : public NodeFixture {
protected:
    void TearDown() override
    {
        // The cameras are unloaded before the node fixture's own teardown, so none registered here
        // outlasts the test.
        renderManager()->unloadCameras();
        NodeFixture::TearDown();
    }

    static RenderManager* renderManager() { return Singleton<RenderManager>::instance(); }

    Camera2D* addCamera(const char* name, glm::vec2 at)
    {
        auto* camera = new Camera2D(name);
        camera->init();
        renderManager()->registerCamera(camera);
        camera->setPosition(at);
        return camera;
    }

    // The node is made anew at (-50, -50), a place no camera and offset here give, so a position
    // that never moved is told apart. It is made inactive before any init stage, so the follower's
    // load runs on an inactive node.
    CameraFollower* follower(const char* xml, bool active = true)
    {
        node = make("rain");
        node->setPosition(glm::vec2(-50.0f, -50.0f));
        auto* follow = TestSupport::addFromXml<CameraFollower>(node, xml);
        if (!active)
            node->setActive(false);
        // The three stages run in a level's load order; the camera is looked up during them.
        for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
            node->callInit(nullptr, stage);
        return follow;
    }

    static glm::vec2 read(const CameraFollower* follow, const char* property)
    {
        // If the property cannot be read, the failed expectation names it and (-1, -1) comes back.
        glm::vec2 out{-1.0f, -1.0f};
        EXPECT_TRUE(follow->owner->getPropertyValue("CameraFollower", property, &out)) << property;
        return out;
    }

    Node* node = nullptr;
};

TEST_F(CameraFollowerTest, TheNodeSitsAtTheCameraPlusItsOffsetFromTheFirstUpdate)
{
    Camera2D* camera = addCamera("camera1", {5.0f, 5.0f});
    CameraFollower* follow = follower("<CameraFollower/>");
    EXPECT_EQ(follow->camera(), camera);
    // Camera (5, 5) with nothing added yet: the offset joins only at the first update.
    EXPECT_EQ(read(follow, "getCameraPosition"), glm::vec2(5.0f, 5.0f)) << "before the first update: the camera alone";
    EXPECT_EQ(node->position(), glm::vec2(-50.0f, -50.0f)) << "nothing moved yet";

    // The follower's frame stage alone, on purpose: its easing at exact times.
    follow->update(UPDATE_512);
    // Camera (5, 5) plus the default offset (0, 10) gives (5, 15).
    EXPECT_EQ(node->position(), glm::vec2(5.0f, 15.0f)) << "the default offset is 10 up";
    EXPECT_EQ(read(follow, "getCameraPosition"), glm::vec2(5.0f, 15.0f));

    camera->setPosition({-20.0f, 3.0f});
    ASSERT_TRUE(node->setProperty("CameraFollower", "offset", glm::vec2(0.0f, 80.0f)));
    // The setter stores the offset; only the update moves the node.
    EXPECT_EQ(node->position(), glm::vec2(5.0f, 15.0f)) << "a new offset waits for the next frame";
    follow->update(UPDATE_512);
    // The camera's new (-20, 3) plus the new offset (0, 80) gives (-20, 83).
    EXPECT_EQ(node->position(), glm::vec2(-20.0f, 83.0f));

    node->setPosition({1.0f, 1.0f});
    // The current position is the node's own, so a move by another shows until the next update
    // puts it back.
    EXPECT_EQ(read(follow, "getCurrentPosition"), glm::vec2(1.0f, 1.0f)) << "moved by another until the next frame";
    EXPECT_EQ(read(follow, "getCameraPosition"), glm::vec2(-20.0f, 83.0f));
    follow->update(UPDATE_512);
    EXPECT_EQ(read(follow, "getCurrentPosition"), glm::vec2(-20.0f, 83.0f));
}

TEST_F(CameraFollowerTest, TheDefaultCameraIsFollowedAlsoOnAnInactiveNodeAndWithItsChildren)
{
    addCamera("VarnelDirectorsCam", {100.0f, 100.0f});
    addCamera("camera1", {2.0f, 4.0f});
    // Offset (1, -1) on a node switched off before its load.
    CameraFollower* follow = follower(R"(<CameraFollower offset="1 -1"/>)", false);
    Node* drop = make("drop", node);
    drop->setPosition({0.5f, 0.0f});
    EXPECT_TRUE(follow->active()) << "its own load switches it on again";
    // With both cameras registered, the follower takes "camera1" and not "VarnelDirectorsCam".
    EXPECT_EQ(follow->camera(), renderManager()->getCamera("camera1")) << "never the directors camera";
    follow->update(UPDATE_512);
    // Camera (2, 4) plus offset (1, -1) gives (3, 3).
    EXPECT_EQ(node->position(), glm::vec2(3.0f, 3.0f));
    // The node manager's update carries the parent's move into its children's world positions: (3,
    // 3) plus (0.5, 0) gives (3.5, 3).
    Singleton<NodeManager>::instance()->update();
    EXPECT_EQ(drop->worldPosition(), glm::vec2(3.5f, 3.0f)) << "the children come along";
}

// The camera's centre and view box as its tracking step left them this
// frame are what the follower reads.
TEST_F(CameraFollowerTest, TheFollowerReadsTheCentreTheTrackingStepLeft)
{
    Camera2D* camera = addCamera("camera1", {0.0f, 0.0f});
    Node* bird = make("bird");
    bird->setPosition({40.0f, 12.0f});
    camera->setTrackNodeHandle(bird->handle);
    CameraFollower* follow = follower(R"(<CameraFollower offset="0 80"/>)");
    // The camera's tracking step runs before the follower each frame, so the follower sits at this
    // frame's centre with no lag, through 120 frames of easing toward the bird.
    for (int frame = 0; frame < 120; ++frame) {
        camera->predraw(1.0f / 60.0f, false);
        follow->update(UPDATE_512);
        ASSERT_EQ(node->position(), camera->position() + glm::vec2(0.0f, 80.0f)) << frame;
    }
    EXPECT_GT(camera->position().x, 20.0f) << "the camera moved toward the bird";
    const AxisAlignedBox2<float>& box = camera->boundingBox();
    // The view box is centred on the camera's position and is twice the half extent wide.
    EXPECT_FLOAT_EQ((box.x0 + box.x1) * 0.5f, camera->position().x);
    EXPECT_FLOAT_EQ((box.y0 + box.y1) * 0.5f, camera->position().y);
    EXPECT_FLOAT_EQ(box.x1 - box.x0, 2.0f * camera->halfExtent().x);
}

// A sprite's new size reaches its node's box: the size setter marks the box
// dirty.
TEST_F(CameraFollowerTest, ASpritesNewSizeReachesItsNodesBox)
{
    Node* cloud = make("cloud");
    auto* sprite = TestSupport::addFromXml<SpriteRenderer>(cloud, R"(<SpriteRenderer size="10 4"/>)");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(cloud->boundingBox().width(), 10.0f);
    sprite->setSize({30.0f, 6.0f});
    EXPECT_FLOAT_EQ(cloud->boundingBox().width(), 30.0f);
    EXPECT_FLOAT_EQ(cloud->boundingBox().height(), 6.0f);
}

TEST_F(CameraFollowerTest, WithoutACameraTheNodeKeepsItsPlace)
{
    LogCapture log;
    CameraFollower* follow = follower("<CameraFollower/>");
    EXPECT_EQ(follow->camera(), nullptr);
    // Without a camera the load logs this message and leaves the camera null.
    EXPECT_NE(log.text().find("no camera to follow"), std::string::npos) << log.text();
    follow->update(UPDATE_512);
    follow->update(UPDATE_512);
    // Two updates with no camera leave the node at the (-50, -50) the fixture gave it.
    EXPECT_EQ(node->position(), glm::vec2(-50.0f, -50.0f));
    // With no camera the reported camera position is (0, 0), not the node's place.
    EXPECT_EQ(read(follow, "getCameraPosition"), glm::vec2(0.0f, 0.0f));
}

} // namespace
