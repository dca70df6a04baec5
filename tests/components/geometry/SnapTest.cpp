// Snap layout: stretching a node's extents per axis and placing it at a
// fraction of its parent's box or of the design resolution.
#include "graphics/RenderFixture.h"

#include "components/geometry/Snap.h"
#include "components/rendering/PrimitiveRenderer.h"
#include "core/properties/PropertyBase.h"

#include <cmath>
#include <string>

namespace VRN::RenderTests {
namespace {

class SnapTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
    }

    // The XML's root node built, every Snap of the tree laid out as when
    // the level has loaded (parents first).
    Node* build(const std::string& xml)
    {
        Node* root = load(xml.c_str());
        EXPECT_NE(root, nullptr);
        if (!root)
            return nullptr;
        layOut(root);
        nodes()->update();
        return root;
    }
    static void layOut(Node* node)
    {
        if (auto* snap = node->getComponent<Snap>())
            snap->init(nullptr, INIT_LEVEL_LOADED);
        for (Node* child : node->children())
            layOut(child);
    }
};

TEST_F(SnapTest, StretchesAndPlacesAgainstTheDesignResolution)
{
    const struct {
        const char* what;
        const char* snap;
        glm::vec2 size;    // of the rectangle before
        glm::vec2 sized;   // after
        glm::vec2 placed;
    } cases[] = {
        {"defaults only place", R"(offset="5 6")", {100, 50}, {100, 50}, {5, 6}},
        {"max and relative", R"(stretchX="max" stretchY="relative" padding="10 20")", {100, 50}, {1910, 940}, {0, 0}},
        {"relative and max", R"(stretchX="relative" stretchY="max")", {100, 50}, {2160, 1080}, {0, 0}},
        {"half and half", R"(stretchX="half" stretchY="half")", {100, 50}, {960, 540}, {0, 0}},
        {"none and none keep the size", R"(stretchX="none" stretchY="none" padding="10 10")", {100, 50}, {100, 50}, {0, 0}},
        {"none and max", R"(stretchX="none" stretchY="max" padding="10 10")", {100, 50}, {90, 1070}, {0, 0}},
        {"fraction of the area", R"(direction="0.25 0.75")", {200, 50}, {200, 50}, {480, 810}},
        {"left", R"(direction="0.25 0.75" alignment="left")", {200, 50}, {200, 50}, {580, 810}},
        {"right", R"(direction="0.25 0.75" alignment="right")", {200, 50}, {200, 50}, {380, 810}},
        {"top", R"(direction="0.25 0.75" alignment="top" offset="1 2")", {200, 50}, {200, 50}, {481, 837}},
        {"bottom", R"(direction="0.25 0.75" alignment="bottom")", {200, 50}, {200, 50}, {480, 785}},
        {"a flat extent keeps its size", R"(stretchX="max" stretchY="relative")", {100, 0}, {100, 0}, {0, 0}},
        {"a flat extent with no aspect to keep", R"(stretchX="max" stretchY="half")", {100, 0}, {1920, 540}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = load((std::string(R"(<node name="ui" layer="UI"><RectRenderer/><Snap )") + c.snap + "/></node>").c_str());
        ASSERT_NE(node, nullptr);
        auto* rect = node->getComponent<RectRenderer>();
        rect->setSize(c.size); // zero heights too, which the rectangle's data would lift to 1
        layOut(node);
        EXPECT_EQ(rect->size(), c.sized);
        EXPECT_FALSE(std::isnan(rect->size().x) || std::isnan(rect->size().y));
        EXPECT_EQ(node->position(), c.placed);
        EXPECT_EQ(node->getComponent<Snap>()->area(), glm::vec2(1920, 1080));
        nodes()->destroy(node, false);
    }
}

TEST_F(SnapTest, ANodeFollowingItsParentUsesTheParentsBox)
{
    Node* panel = build(R"(<node name="panel" layer="UI" position="300 200">
        <RectRenderer size="400 200"/>
        <node name="inside"><RectRenderer size="10 10"/><Snap direction="0.5 0.5" stretchX="max" stretchY="half"/></node>
        <node name="apart" useParentTransform="false" position="300 200"><RectRenderer size="10 10"/><Snap direction="0.5 0.5"/></node>
    </node>)");
    ASSERT_NE(panel, nullptr);
    Node* inside = nodes()->getNode("panel.inside");
    Node* apart = nodes()->getNode("panel.apart");
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(apart, nullptr);
    EXPECT_EQ(inside->getComponent<Snap>()->area(), glm::vec2(400, 200));
    EXPECT_EQ(inside->getComponent<RectRenderer>()->size(), glm::vec2(400, 100));
    EXPECT_EQ(inside->position(), glm::vec2(200, 100)) << "in the parent's space, from its origin";
    EXPECT_EQ(apart->getComponent<Snap>()->area(), glm::vec2(1920, 1080));
    EXPECT_EQ(apart->position(), glm::vec2(960, 540));
}

// A box that does not sit centred on its node (here a child's rectangle to
// the node's upper right): edge alignment puts the box's edge on the point,
// wherever the node's origin lies in it.
TEST_F(SnapTest, EdgeAlignmentPutsTheEdgeOfABoxOffItsNodeOnThePoint)
{
    const struct {
        const char* alignment;
        glm::vec2 placed;
    } cases[] = {
        // The box spans x 0..100 and y 0..40 from the node's origin.
        {"left", {480, 540}},   // its left edge (the origin) on 480
        {"right", {380, 540}},  // its right edge on 480
        {"top", {480, 540}},    // its bottom edge (the origin) on 540
        {"bottom", {480, 500}}, // its top edge on 540
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        Node* node = build(std::string(R"(<node name="sign" layer="UI">
            <Snap direction="0.25 0.5" alignment=")") + c.alignment + R"("/>
            <node name="text" position="50 20"><RectRenderer size="100 40"/></node></node>)");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->position(), c.placed);
        nodes()->destroy(node, false);
        nodes()->update();
    }
}

TEST_F(SnapTest, EverySnapAppliesThePaddingAgainToAFixedSize)
{
    Node* node = build(R"(<node name="bar" layer="UI"><RectRenderer size="100 50"/>
        <Snap stretchX="fixed" stretchY="relative" padding="10 0"/></node>)");
    ASSERT_NE(node, nullptr);
    auto* rect = node->getComponent<RectRenderer>();
    EXPECT_EQ(rect->size(), glm::vec2(90, 50));
    auto* snap = node->getComponent<Snap>();
    snap->getProperty("snap")->call(snap);
    EXPECT_EQ(rect->size(), glm::vec2(80, 50));
    ASSERT_TRUE(node->setProperty("Snap", "direction", glm::vec2(1, 0)));
    ASSERT_TRUE(node->setProperty("Snap", "alignment", int32_t(Stretch::right)));
    snap->snap();
    EXPECT_EQ(rect->size(), glm::vec2(70, 50));
    EXPECT_EQ(node->position(), glm::vec2(1920 - 35, 0)) << "moved by half its new box";
}

} // namespace
} // namespace VRN::RenderTests
