// The fixture component: shapes from paths, the two-layer collision filter,
// material on live fixtures, mirroring and contact events in its scope.
#include "components/box2d/PhysicsFixture.h"

#include "components/geometry/ConvexDecomposition.h"
#include "components/spatial/AnimationController.h"
#include "support/LogCapture.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace VRN;

// Test fixture over PhysicsFixture; its helpers build single-node scenes, load the named collision
// configuration and read back the filter that Box2D holds.
class FixtureTest : public PhysicsFixture {
protected:
    // A body on a node with a Path of the given points and a fixture from
    // the given element, the tree built.
    Box2dFixture* shaped(const char* name, const std::string& points, const char* fixtureXml,
                         const char* bodyXml = R"(<Box2dBody gravityScale="0"/>)")
    {
        // The body, outline and fixture are added first and build runs last, so the returned
        // component already has its Box2D fixtures when the caller reads them.
        Node* node = make(name);
        addXml<Box2dBody>(node, bodyXml);
        addOutline(node, points);
        Box2dFixture* fixture = addXml<Box2dFixture>(node, fixtureXml);
        build(node);
        return fixture;
    }

    // Category values map to bits as 1 << (value - 1): c, value 3, gives 0x0004, and "a b" gives
    // 0x0001 | 0x0002 = 0x0003. The group value 4 is used directly as groupIndex. Tests call this
    // before building any fixture so that names resolve at build.
    static void names()
    {
        configure(R"(<config>
            <collisionCategories><a value="1"/><b value="2"/><c value="3"/></collisionCategories>
            <collisionGroups><team value="4"/></collisionGroups></config>)");
        // Reading the configuration into the physics manager is what makes the category and group
        // names known to fixtures built afterwards.
        physics()->loadConfiguration();
    }

    // This reads what the first Box2D fixture actually carries. The component's collision*Bits
    // getters give its current filter instead, and the two can differ.
    static b2Filter filterOf(const Box2dFixture* f) { return f->fixture()->GetFilterData(); }
};

namespace {

using Vertices = std::set<std::pair<float, float>>;

// Box2D reorders vertices (it keeps the hull from its rightmost point), so
// shapes are compared as point sets, rounded against float noise.
Vertices verticesOf(const b2Fixture* f)
{
    // The shape is cast to a polygon without a type check, so only polygon fixtures may be passed
    // in. Rounding to thousandths lets 0.99999 and 1.0 count as the same point.
    Vertices out;
    const auto* polygon = static_cast<const b2PolygonShape*>(f->GetShape());
    for (int32 i = 0; i < polygon->m_count; ++i)
        out.insert({std::round(polygon->m_vertices[i].x * 1000.0f) / 1000.0f,
                    std::round(polygon->m_vertices[i].y * 1000.0f) / 1000.0f});
    return out;
}

// One point set per Box2D fixture, in the order fixtures() returns them. Comparing two of these
// vectors therefore also compares the order of the pieces.
std::vector<Vertices> shapesOf(const Box2dFixture* fixture)
{
    std::vector<Vertices> out;
    for (const b2Fixture* f : fixture->fixtures())
        out.push_back(verticesOf(f));
    return out;
}

// A comb: a bar with `teeth` teeth standing on it, one convex piece at least
// per tooth.
std::string comb(int teeth)
{
    // For comb(1) this gives "0 0, 2 0, 1 1, 1 3, 0 3, 0 1": along the base to x = 2·teeth, then
    // each tooth as a 1-wide, 2-high column. The teeth are walked from right to left so the
    // outline never crosses itself.
    std::string points = "0 0";
    const float width = 2.0f * static_cast<float>(teeth);
    points += ", " + std::to_string(width) + " 0";
    // Teeth start at even x with a gap of 1 between them. The 70-tooth comb used later yields 94
    // convex pieces.
    for (int i = teeth - 1; i >= 0; --i) {
        const float x = 2.0f * static_cast<float>(i);
        points += ", " + std::to_string(x + 1.0f) + " 1, " + std::to_string(x + 1.0f) + " 3, " + std::to_string(x)
                  + " 3, " + std::to_string(x) + " 1";
    }
    return points;
}

} // namespace

// ---- Filter -----------------------------------------------------------------------------

TEST_F(FixtureTest, FilterLayersSetOverrideAndReset)
{
    // The unnamed fixture checks the defaults. Box2D's creation filter and the component's own
    // current filter start out different.
    names();
    Box2dFixture* plain = shaped("plain", UnitBox, "<Box2dFixture/>");
    EXPECT_EQ(filterOf(plain).categoryBits, 0x0001) << "Box2D's defaults are configured";
    EXPECT_EQ(filterOf(plain).maskBits, 0xFFFF);
    EXPECT_EQ(plain->collisionCategoryBits(), 0) << "the current filter starts at 0";
    EXPECT_EQ(plain->collisionMaskBits(), 0);
    // Reset writes the current category, 0, to Box2D. A category of 0 shares no bit with any mask.
    plain->resetCollisionMask();
    EXPECT_EQ(filterOf(plain).categoryBits, 0) << "the current category goes along: it collides with nothing";
    EXPECT_EQ(filterOf(plain).maskBits, 0xFFFF);

    // Category c and mask "a b" resolve through the configuration loaded by names().
    Box2dFixture* named = shaped("named", UnitBox, R"(<Box2dFixture collisionCategory="c" collisionMask="a b"/>)");
    EXPECT_EQ(filterOf(named).categoryBits, 0x0004);
    EXPECT_EQ(named->collisionMaskBits(), 0x0003) << "two names, both layers";
    EXPECT_EQ(filterOf(named).maskBits, 0x0003);

    // Each row acts on the same fixture, so a row's expectations depend on the rows before it.
    // mask is what Box2D holds afterwards and currentMask is what the component reports.
    struct Step {
        const char* what;
        void (*act)(Box2dFixture*);
        uint16_t mask;        // on the Box2D fixture afterwards
        uint16_t currentMask; // collisionMaskBits()
    };
    // Reading down the table: override changes only the current mask, so reset brings back 0x0003.
    // Set replaces the value that reset returns to, so after set "b" a reset still gives 0x0002.
    // Empty and null texts clear the mask to 0.
    const Step steps[] = {
        {"override 0", [](Box2dFixture* f) { f->overrideCollisionMask(0); }, 0, 0},
        {"reset", [](Box2dFixture* f) { f->resetCollisionMask(); }, 0x0003, 0x0003},
        {"override by name", [](Box2dFixture* f) { f->overrideCollisionMask("c"); }, 0x0004, 0x0004},
        {"override by an empty name", [](Box2dFixture* f) { f->overrideCollisionMask(""); }, 0, 0},
        {"set an empty text", [](Box2dFixture* f) { f->setCollisionMask(""); }, 0, 0},
        {"set a null text", [](Box2dFixture* f) { f->setCollisionMask(nullptr); }, 0, 0},
        {"set by name", [](Box2dFixture* f) { f->setCollisionMask("b"); }, 0x0002, 0x0002},
        {"reset after set", [](Box2dFixture* f) { f->resetCollisionMask(); }, 0x0002, 0x0002},
    };
    for (const Step& s : steps) {
        // Each failure is labelled with the row's description.
        SCOPED_TRACE(s.what);
        s.act(named);
        EXPECT_EQ(filterOf(named).maskBits, s.mask);
        EXPECT_EQ(named->collisionMaskBits(), s.currentMask);
        EXPECT_EQ(filterOf(named).categoryBits, 0x0004) << "the category is not touched";
    }

    // Unlike setCollisionMask(""), which cleared the mask, an empty category text is ignored.
    named->setCollisionCategory("");
    EXPECT_EQ(named->collisionCategoryBits(), 0x0004) << "an empty text changes nothing";
    // Overriding with bits and then reading the name shows that the name is looked up from the
    // bits, here 0x0004 back to "c".
    named->overrideCollisionCategory(0x0004);
    EXPECT_STREQ(named->collisionCategory(), "c");
}

// A category name the configuration lacks gave no bit without a word: said
// once per property and name, by the first fixture that asked.
TEST_F(FixtureTest, ACategoryNameTheConfigurationLacksIsSaidOnce)
{
    names();
    LogCapture log;
    // The second fixture repeats the same mask text; the count of 1 below shows the warning is not
    // given again for it.
    Box2dFixture* first = shaped("first", UnitBox, R"(<Box2dFixture collisionMask="a noSuchCategory"/>)");
    shaped("second", UnitBox, R"(<Box2dFixture collisionMask="a noSuchCategory"/>)");
    // The same unknown name under collisionCategory is a different property, so it gets its own
    // single warning.
    shaped("third", UnitBox, R"(<Box2dFixture collisionCategory="noSuchCategory" collisionMask="b"/>)");
    // The known name a still gives bit 0x0001 even though the other name is dropped.
    EXPECT_EQ(first->collisionMaskBits(), 0x0001) << "the known name still counts";
    EXPECT_EQ(log.count("\"collisionMask\" \"a noSuchCategory\": \"noSuchCategory\" names no collision category; "
                        "it gives no bit"),
              1u)
        << log.text();
    // The one warning names the first node, the fixture that asked first.
    EXPECT_TRUE(log.contains("on node first: \"collisionMask\"")) << log.text();
    EXPECT_EQ(log.count("\"collisionCategory\" \"noSuchCategory\": \"noSuchCategory\" names no collision category"), 1u)
        << log.text();
}

TEST_F(FixtureTest, RemadeFixturesTakeTheCurrentFilterOnlyWhenAsked)
{
    names();
    // The group name team resolves to groupIndex 4.
    Box2dFixture* f = shaped("f", UnitBox, R"(<Box2dFixture collisionGroup="team"/>)");
    EXPECT_EQ(filterOf(f).groupIndex, 4);
    // -1 is a negative Box2D group index: fixtures that share a negative group never collide with
    // each other.
    f->overrideCollisionGroup(-1);
    EXPECT_EQ(filterOf(f).groupIndex, -1);
    // true rebuilds the fixtures with the current filter; false rebuilds them with the configured
    // filter and leaves the current values in place.
    f->resetFixtures(true);
    EXPECT_EQ(filterOf(f).groupIndex, -1) << "the current group at once";
    f->resetFixtures(false);
    EXPECT_EQ(filterOf(f).groupIndex, 4) << "the configured group";
    EXPECT_EQ(f->collisionGroupBits(), -1) << "while the current one stays";
}

// ---- Shapes -----------------------------------------------------------------------------

TEST_F(FixtureTest, CircleAroundThePathAtTheWorldScale)
{
    Node* node = make("wheel");
    // With scale (2, 1) the square -1..1 becomes -2..2 by -1..1. The circle reaches the farthest
    // corner at distance sqrt(4 + 1) = sqrt(5).
    node->setScale(glm::vec2(2.0f, 1.0f));
    addXml<Box2dBody>(node, "<Box2dBody/>");
    addOutline(node, "-1 -1, 1 -1, 1 1, -1 1");
    auto* fixture = addXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle"/>)");
    build(node);
    ASSERT_EQ(fixture->fixtures().size(), 1u);
    const b2Shape* shape = fixture->fixture()->GetShape();
    ASSERT_EQ(shape->GetType(), b2Shape::e_circle);
    EXPECT_NEAR(shape->m_radius, std::sqrt(5.0f), 1e-5f);
    // size() is the circle's diameter on both axes, 2·sqrt(5), not the scaled box.
    EXPECT_NEAR(fixture->size().x, 2.0f * std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(fixture->size().y, 2.0f * std::sqrt(5.0f), 1e-5f);
}

TEST_F(FixtureTest, AnOutlineOfManyPiecesGivesAtMost64Fixtures)
{
    // A 70-tooth comb cuts into more pieces than the cap allows, so only 64 Box2D fixtures are
    // made.
    Box2dFixture* f = shaped("comb", comb(70), "<Box2dFixture/>", R"(<Box2dBody bodyType="static"/>)");
    EXPECT_EQ(f->fixtures().size(), 64u);
    // Every Box2D fixture's user data points back to its component, which is how contacts find the
    // component.
    for (b2Fixture* fixture : f->fixtures())
        EXPECT_EQ(reinterpret_cast<Box2dFixture*>(fixture->GetUserData().pointer), f);
}

TEST_F(FixtureTest, LargeOutlinesKeepEveryPieceTheyCanAndSayWhatTheyDrop)
{
    // A square whose corner comes thousands of times over.
    std::string copies = "0 0, 4 0, 4 4";
    // Repeating the corner (0, 4) many times still leaves a single square piece, and nothing is
    // logged for it.
    for (int i = 0; i < 3000; ++i)
        copies += ", 0 4";
    std::string tooMany = "0 0";
    // "0 0", 4999 zigzag points and two closing corners make 5002 points, over the limit of 4096,
    // so no fixture is made.
    for (int i = 1; i < 5000; ++i)
        tooMany += ", " + std::to_string(i) + " " + std::to_string(i % 2);
    tooMany += ", 5000 -10, 0 -10";
    struct Case {
        const char* what;
        std::string points;
        size_t fixtures;
        const char* log; // "" when none is due
    } const cases[] = {
        {"70 teeth", comb(70), 64, "the outline gives 94 convex pieces; only the first 64 are used"},
        // The speck lobe is cut off first and is too thin for Box2D: once
        // that lost the square lobe as well.
        {"a flat first piece",
         "0 0, 0.002 -0.001, 0.002 0.001, 0 0, -1 1, -3 1, -3 -1, -1 -1", 1,
         "the outline's first piece is unusable (polygon is too thin.); skipped"},
        {"3000 copies of one point", copies, 1, ""},
        {"more points than are cut", tooMany, 0, "the outline has 5002 points, more than the 4096 that are cut"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Each case gets its own node name because the scene is not cleared between cases.
        Box2dFixture* f = shaped(("large" + std::to_string(n++)).c_str(), c.points, "<Box2dFixture/>",
                                 R"(<Box2dBody bodyType="static"/>)");
        EXPECT_EQ(f->fixtures().size(), c.fixtures);
        // When a message is expected it must appear in the log; otherwise the log must stay
        // completely empty.
        if (*c.log)
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}

TEST_F(FixtureTest, ASmallOutlineFarFromItsBodyHoldsTheBodyStillInsteadOfAborting)
{
    // Box2D's inertia about the centre rounds to zero for a 0.2 square a
    // thousand units from the body's origin; made, flipped and gone safely.
    LogCapture log;
    Node* node = make("speck");
    addXml<Box2dBody>(node, "<Box2dBody/>");
    Node* child = make("grain", node);
    child->setPosition(glm::vec2(1000.0f, 1000.0f));
    addXml<Path>(child, R"(<Path points="-0.1 -0.1, 0.1 -0.1, 0.1 0.1, -0.1 0.1"/>)");
    // The fixture's path comes from the child named by pathName; the body's own node has no Path.
    auto* f = addXml<Box2dFixture>(node, R"(<Box2dFixture pathName="grain" density="1"/>)");
    build(node);
    ASSERT_EQ(f->fixtures().size(), 1u);
    const b2Body* b = f->fixture()->GetBody();
    // Fixed rotation is how the body is kept from a zero rotational inertia, and the body still
    // has positive mass.
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_GT(b->GetMass(), 0.0f);
    EXPECT_TRUE(log.contains("held at fixed rotation"));
    // A later request to allow rotation is refused while this outline remains on the body.
    f->owner->getComponent<Box2dBody>()->setFixedRotation(false);
    EXPECT_TRUE(b->IsFixedRotation()) << "it cannot be let rotate";
    // Flipping and changing density both rebuild the fixture and recompute the mass; the body must
    // come through both with one fixture.
    f->flip(true);
    f->setDensity(3.0f);
    EXPECT_EQ(f->fixtures().size(), 1u);
}

TEST_F(FixtureTest, ADescendantsPathIsPlacedByItsOwnTransform)
{
    Node* node = make("cart");
    addXml<Box2dBody>(node, "<Box2dBody/>");
    Node* child = make("hull", node);
    child->setPosition(glm::vec2(3.0f, 0.0f));
    child->setScale(glm::vec2(2.0f, 1.0f));
    // With the child's scale (2, 1) and position (3, 0), the square's x range -0.5..0.5 becomes
    // -1..1 and then 2..4, while y stays at -0.5..0.5.
    addXml<Path>(child, R"(<Path points="-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5"/>)");
    auto* fixture = addXml<Box2dFixture>(node, R"(<Box2dFixture pathName="hull"/>)");
    build(node);
    ASSERT_EQ(fixture->fixtures().size(), 1u);
    EXPECT_EQ(verticesOf(fixture->fixture()), (Vertices{{2, -0.5f}, {4, -0.5f}, {4, 0.5f}, {2, 0.5f}}));
    // size() reports the path's unscaled extent, not the placed shape's.
    EXPECT_EQ(fixture->size(), glm::vec2(1.0f, 1.0f)) << "the path's own size";
}

TEST_F(FixtureTest, FlipMirrorsEveryShapeAndTwiceRestoresIt)
{
    // An L of two pieces and a circle off the centre.
    Node* node = make("boot");
    addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0"/>)");
    // This L outline cuts into two convex pieces; its circle is taken from the toe child at (3,
    // 1).
    addOutline(node, "0 0, 2 0, 2 1, 1 1, 1 2, 0 2");
    auto* boot = addXml<Box2dFixture>(node, R"(<Box2dFixture density="2"/>)");
    Node* toe = make("toe", node);
    toe->setPosition(glm::vec2(3.0f, 1.0f));
    addXml<Path>(toe, R"(<Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>)");
    auto* ball = addXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" pathName="toe"/>)");
    build(node);
    const std::vector<Vertices> before = shapesOf(boot);
    ASSERT_EQ(before.size(), 2u);

    // The mask is overridden before the flip so the test can check that the rebuilt fixtures keep
    // the current filter rather than the configured one.
    boot->overrideCollisionMask(0x0002);
    boot->flip(true);
    std::vector<Vertices> mirrored;
    // The expected result negates x in every vertex and keeps the pieces in their original order.
    for (const Vertices& piece : before) {
        Vertices m;
        for (const auto& [x, y] : piece)
            m.insert({-x, y});
        mirrored.push_back(m);
    }
    EXPECT_EQ(shapesOf(boot), mirrored);
    for (b2Fixture* f : boot->fixtures()) {
        EXPECT_EQ(f->GetFilterData().maskBits, 0x0002) << "the current filter";
        EXPECT_FLOAT_EQ(f->GetDensity(), 2.0f) << "the material";
        EXPECT_EQ(reinterpret_cast<Box2dFixture*>(f->GetUserData().pointer), boot);
    }
    boot->flip(true);
    EXPECT_EQ(shapesOf(boot), before);

    // A vertical flip negates y, so the circle centre at (3, 1) moves to (3, -1).
    ball->flip(false);
    const auto* circle = static_cast<const b2CircleShape*>(ball->fixture()->GetShape());
    EXPECT_NEAR(circle->m_p.x, 3.0f, 1e-6f);
    EXPECT_NEAR(circle->m_p.y, -1.0f, 1e-6f);
    EXPECT_EQ(node->getComponent<Box2dBody>()->body()->GetFixtureList() != nullptr, true);
    // Two boot pieces plus one circle make 3 fixtures, so each flip replaced the old Box2D
    // fixtures rather than adding to them.
    int count = 0;
    for (b2Fixture* f = node->getComponent<Box2dBody>()->body()->GetFixtureList(); f; f = f->GetNext())
        ++count;
    EXPECT_EQ(count, 3) << "each old fixture gone";
}

TEST_F(FixtureTest, TheAnimationControllerMirrorsTheFixtures)
{
    Node* node = make("walker");
    addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0"/>)");
    addOutline(node, "0 0, 2 0, 0 1");
    auto* fixture = addXml<Box2dFixture>(node, "<Box2dFixture/>");
    auto* controller = addXml<AnimationController>(node, "<AnimationController/>");
    build(node);
    const std::vector<Vertices> before = shapesOf(fixture);
    // The controller's flip reaches the fixture without the test calling flip() itself.
    controller->setFlip(true);
    ASSERT_EQ(shapesOf(fixture).size(), 1u);
    // Each original vertex (x, y) must have its mirror (-x, y) in the flipped shape.
    for (const auto& [x, y] : before[0])
        EXPECT_EQ(shapesOf(fixture)[0].count({-x, y}), 1u) << x << " " << y;
    controller->setFlip(false);
    EXPECT_EQ(shapesOf(fixture), before);
}

TEST_F(FixtureTest, IsInsideTestsEveryFixtureAtItsBodysPose)
{
    Node* node = make("block");
    node->setPosition(glm::vec2(10.0f, 0.0f));
    addXml<Box2dBody>(node, "<Box2dBody/>");
    // The outline's bounds run from -1 to 3 in x and -1 to 2 in y, so their centre is (1, 0.5),
    // which with the node at (10, 0) gives (11, 0.5).
    addOutline(node, "-1 -1, 3 -1, 3 0, 0 0, 0 2, -1 2");
    auto* fixture = addXml<Box2dFixture>(node, "<Box2dFixture/>");
    build(node);
    ASSERT_GE(fixture->fixtures().size(), 2u);
    // The outline was centred: its node moved to (11, 0.5).
    EXPECT_TRUE(fixture->isInside(glm::vec2(12.5f, -0.5f)));
    // Local (-1.5, 1) lies in the column, which spans -2..-1 by -0.5..1.5 after centring.
    EXPECT_TRUE(fixture->isInside(glm::vec2(9.5f, 1.5f)));
    // Local (1, 0.5) lies in the notch between the bar and the column, so no fixture contains it.
    EXPECT_FALSE(fixture->isInside(glm::vec2(12.0f, 1.0f)));
}

TEST_F(FixtureTest, DensityChangesBox2dsMassNotTheModelMass)
{
    Box2dFixture* f = shaped("weight", "-1 -1, 1 -1, 1 1, -1 1", R"(<Box2dFixture density="1"/>)");
    Node* node = f->owner;
    // The load stage runs before mass is read, so Box2D's mass already reflects the fixture.
    loaded(node);
    Box2dBody* body = node->getComponent<Box2dBody>();
    // A 2 by 2 square at density 1 has mass 4; at density 3 the mass is 12.
    EXPECT_FLOAT_EQ(body->body()->GetMass(), 4.0f);
    const float model = body->modelMass();
    f->setDensity(3.0f);
    EXPECT_FLOAT_EQ(body->body()->GetMass(), 12.0f);
    // The model mass the body component keeps is not derived from fixture density.
    EXPECT_FLOAT_EQ(body->modelMass(), model);
    f->setFriction(0.3f);
    f->setRestitution(0.9f);
    EXPECT_FLOAT_EQ(f->fixture()->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(f->fixture()->GetRestitution(), 0.9f);
}

// Fixtures of one outline made again (objects spawned from a template) take
// the pieces cut before: the shapes are those the outline's own cut gives,
// piece for piece, and so are the warnings, whether the outline is small
// enough to be remembered or not.
TEST_F(FixtureTest, AnOutlineMadeAgainGivesTheShapesAndWarningsOfItsOwnCut)
{
    // Here the square lobe comes first and the speck lobe, too thin for Box2D, comes after it.
    const std::string speck = "0 0, -1 1, -3 1, -3 -1, -1 -1, 0 0, 0.002 -0.001, 0.002 0.001";
    const std::pair<const char*, std::string> outlines[] = {
        {"box", UnitBox}, {"comb3", comb(3)}, {"comb6", comb(6)}, {"speck", speck},
    };
    for (const auto& [name, points] : outlines) {
        SCOPED_TRACE(name);
        std::vector<std::vector<Vertices>> made;
        std::vector<std::string> logs;
        // Three copies of each outline are built, each on its own node, and their shapes and logs
        // are collected for comparison.
        for (int copy = 0; copy < 3; ++copy) {
            LogCapture log;
            const std::string node = std::string(name) + std::to_string(copy);
            Box2dFixture* fixture = shaped(node.c_str(), points, R"(<Box2dFixture shapeType="polygon"/>)");
            made.push_back(shapesOf(fixture));
            std::string text = log.text();
            // The node name is replaced by <node> so that logs from differently named copies can
            // be compared as equal.
            for (std::size_t at; (at = text.find(node)) != std::string::npos;)
                text.replace(at, node.size(), "<node>");
            logs.push_back(text);
            if (copy > 0)
                continue;
            // The first copy against the outline's own cut.
            const Path* path = fixture->owner->getComponentThatImplements<Path>();
            std::vector<b2Polygon> pieces;
            // The same piece cap the component uses is passed, so both cuts stop at the same
            // point.
            path->getConvexPolygons(&pieces, Box2dFixture::MaxPieces);
            std::vector<Vertices> cut;
            for (const b2Polygon& piece : pieces) {
                Vertices vertices;
                for (int32_t i = 0; i < piece.vertexCount; ++i)
                    vertices.insert({std::round(piece.x[static_cast<size_t>(i)] * 1000.0f) / 1000.0f,
                                     std::round(piece.y[static_cast<size_t>(i)] * 1000.0f) / 1000.0f});
                cut.push_back(vertices);
            }
            // Box2D keeps a piece's hull: each shape lies on its piece's
            // vertices, one shape per piece.
            if (std::string(name) == "speck")
                continue;
            ASSERT_EQ(made.front().size(), cut.size());
            for (std::size_t k = 0; k < cut.size(); ++k)
                for (const auto& vertex : made.front()[k])
                    EXPECT_EQ(cut[k].count(vertex), 1u) << "piece " << k;
        }
        // Later copies, which reuse an earlier cut, must equal the first copy in both shapes and
        // warnings.
        EXPECT_EQ(made[1], made[0]);
        EXPECT_EQ(made[2], made[0]);
        EXPECT_EQ(logs[1], logs[0]);
        EXPECT_EQ(logs[2], logs[0]);
    }
}

TEST_F(FixtureTest, BadLaterPiecesAreSkippedAndTheGoodOnesMade)
{
    // Two lobes touching at the origin: a square one, cut off first, and a
    // speck smaller than Box2D's welding distance, which would abort
    // b2PolygonShape::Set.
    Node* node = make("speck");
    addXml<Box2dBody>(node, R"(<Box2dBody bodyType="static"/>)");
    // autoCenter="false" keeps the given coordinates, so the square lobe stays at x <= 0 and the
    // speck at x > 0.
    addXml<Path>(node, R"(<Path autoCenter="false"
        points="0 0, -1 1, -3 1, -3 -1, -1 -1, 0 0, 0.002 -0.001, 0.002 0.001"/>)");
    auto* fixture = addXml<Box2dFixture>(node, "<Box2dFixture/>");
    // Capture starts before build because the pieces, and the warnings about them, are made during
    // build.
    LogCapture log;
    build(node);
    EXPECT_GE(fixture->fixtures().size(), 1u);
    for (b2Fixture* f : fixture->fixtures())
        for (const auto& [x, y] : verticesOf(f))
            EXPECT_LE(x, 0.0f) << "only the square lobe";
    EXPECT_TRUE(log.contains("Box2dFixture on node speck: piece")) << log.text();
    EXPECT_TRUE(log.contains("of the outline is degenerate; skipped")) << log.text();
}

// ---- Contact events ---------------------------------------------------------------------

TEST_F(FixtureTest, UnnamedFixturesOfOneNodeRaiseInItsScope)
{
    Node* node = make("pair");
    addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0"/>)");
    // The first outline comes back with an empty name, which the ASSERT below checks, so the first
    // fixture uses the node's default path. The second fixture is pointed at its outline by name.
    const std::string first = addOutline(node, "-2 -0.5, -1 -0.5, -1 0.5, -2 0.5");
    const std::string second = addOutline(node, "1 -0.5, 2 -0.5, 2 0.5, 1 0.5");
    addXml<Box2dFixture>(node, R"(<Box2dFixture useBeginContactEvent="true"/>)");
    addXml<Box2dFixture>(node, (R"(<Box2dFixture useBeginContactEvent="true")" + pathAttribute(second) + "/>").c_str());
    build(node);
    ASSERT_TRUE(first.empty());

    Node* bar = make("bar");
    addXml<Box2dBody>(bar, R"(<Box2dBody gravityScale="0"/>)");
    // The bar spans -3..3 in x and ±0.2 in y, so it overlaps both boxes on the first step.
    addOutline(bar, "-3 -0.2, 3 -0.2, 3 0.2, -3 0.2");
    addXml<Box2dFixture>(bar, "<Box2dFixture/>");
    build(bar);

    struct Counter {
        int heard = 0;
        void hear(void*) { ++heard; }
    } counter;
    // Both fixtures report to the one "pair" onBeginContact event, so a single listener counts
    // both contacts.
    Singleton<EventManager>::instance()->getEvent("pair", "onBeginContact")->connectMethod<Counter, &Counter::hear>(
        &counter);
    // One step produces one begin contact per fixture of the pair.
    tick();
    EXPECT_EQ(counter.heard, 2) << "one listener hears both fixtures";
}
