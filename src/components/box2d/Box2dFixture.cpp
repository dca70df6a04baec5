/*
 * Builds and maintains the Box2D fixtures for a node's outline. resetFixtures finds a Path on the
 * node or a named child, scales it by the world scale, and either cuts it into convex polygons or
 * fits a circle, making one fixture per piece through createFixture. All pieces share the record
 * m_def, and the material and filter setters also reach every live fixture. The filter has two
 * layers: the record's bits from data, and current bits that override calls change and reset calls
 * restore. Work that needs an unlocked world is deferred through the manager, with the component
 * looked up again by handle.
 */
#include "components/box2d/Box2dFixture.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/BodyMass.h"
#include "components/geometry/ConvexDecomposition.h"
#include "components/geometry/Path.h"
#include "core/EventManager.h"
#include "core/Singleton.h"
#include "core/Node.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"
#include "utils/Enum.h"
#include "components/box2d/ContactEvents.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <glm/geometric.hpp>
#include <glm/mat2x2.hpp>
#include <glm/mat3x2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VRN {

namespace {

Box2dManager* physics() { return Singleton<Box2dManager>::instance(); }

bool hasText(const char* text) { return text && *text; }

// Remembers which unknown-category warnings have been printed, under keys built in
// sayUnknownCategory.
LogOnce unknownCategories;

b2Vec2 toB2(const glm::vec2& v) { return b2Vec2(v.x, v.y); }

// The convex pieces of the outlines cut last, by their points. The cutting
// allocates as it works, and the objects made from one template while a
// level runs (a crate every few seconds) all have the same outline: they
// take the pieces from here. Fixed storage for small outlines, the oldest
// entry replaced; a larger outline is cut every time.
constexpr std::size_t MemoOutlinePoints = 16;
constexpr std::size_t MemoOutlinePieces = 8;
// Up to 16 outlines of at most 16 points and 8 pieces each.
constexpr std::size_t MemoOutlines = 16;

struct MemoPiece {
    int32_t vertexCount = 0; // the vertices are kept for up to MaxPolygonVertices
    std::array<float, MaxPolygonVertices> x{};
    std::array<float, MaxPolygonVertices> y{};
};

struct MemoOutline {
    std::size_t pointCount = 0; // 0: an empty entry
    std::array<glm::vec2, MemoOutlinePoints> points{};
    std::size_t pieceCount = 0;
    std::array<MemoPiece, MemoOutlinePieces> pieces{};
    // What IsUsable said of the first piece.
    bool firstUsable = false;
    // -1 until keep stores the reason IsUsable gave.
    int32_t firstReason = -1;
    // Stamp taken from uses; keep overwrites the entry with the smallest.
    uint64_t lastUse = 0;
};

struct OutlineMemo {
    std::array<MemoOutline, MemoOutlines> entries{};
    uint64_t uses = 0;

    // Compares point count, then every point exactly; a hit refreshes the entry's stamp. An empty
    // outline matches an empty entry, whose zero pieces lead to the no-piece warning.
    const MemoOutline* find(const std::vector<glm::vec2>& points)
    {
        for (MemoOutline& entry : entries)
            if (entry.pointCount == points.size() && std::equal(points.begin(), points.end(), entry.points.begin())) {
                entry.lastUse = ++uses;
                return &entry;
            }
        return nullptr;
    }

    // Records the pieces of a small outline; false (nothing kept) for one
    // that does not fit.
    bool keep(const std::vector<glm::vec2>& points, std::vector<b2Polygon>& pieces)
    {
        // Example: 17 points or 9 pieces return false, and the caller goes on with its own freshly
        // cut pieces.
        if (points.empty() || points.size() > MemoOutlinePoints || pieces.size() > MemoOutlinePieces)
            return false;
        // The smallest stamp is replaced, so an empty entry (stamp 0) goes before any used one.
        MemoOutline* oldest = &entries.front();
        for (MemoOutline& entry : entries)
            if (entry.lastUse < oldest->lastUse)
                oldest = &entry;
        MemoOutline& entry = *oldest;
        entry.pointCount = points.size();
        std::copy(points.begin(), points.end(), entry.points.begin());
        entry.pieceCount = pieces.size();
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const b2Polygon& piece = pieces[k];
            MemoPiece& kept = entry.pieces[k];
            kept.vertexCount = piece.vertexCount;
            // The clamp bounds the copy to the arrays, while the stored vertexCount stays as
            // given, so makePolygons still rejects an oversized piece.
            const auto count = static_cast<std::size_t>(std::clamp(piece.vertexCount, 0, MaxPolygonVertices));
            std::copy_n(piece.x.begin(), count, kept.x.begin());
            std::copy_n(piece.y.begin(), count, kept.y.begin());
        }
        // Judged once here, so a memo hit reports the first piece without building a polygon; no
        // pieces counts as usable.
        entry.firstUsable = pieces.empty() || pieces.front().IsUsable(false, &entry.firstReason);
        entry.lastUse = ++uses;
        return true;
    }
};

OutlineMemo& outlineMemo()
{
    // Function-local static: one memo per process, made on first use.
    static OutlineMemo memo;
    return memo;
}

} // namespace

VRN_REGISTER_COMPONENT(Box2dFixture, Component, UPDATE_NONE)

void Box2dFixture::describe(ComponentRows<Box2dFixture>& rows)
{
    using F = Box2dFixture;
    // Each row pairs a Def default with a getter and setter; the quoted text gives editor limits
    // and visibility.
    rows.bind<&Def::density, &F::density, &F::setDensity>(PropertyType::f32, "density",
                                                          "min=0 atLeast=0 step=0.01 precision=4")
        .bind<&Def::friction, &F::friction, &F::setFriction>(PropertyType::f32, "friction", "min=0 max=1 step=0.01")
        .bind<&Def::restitution, &F::restitution, &F::setRestitution>(PropertyType::f32, "restitution",
                                                                      "min=0 max=1 step=0.01")
        .bind<&Def::sensor, &F::sensor, &F::setSensor>(PropertyType::boolType, "sensor")
        .bind<&Def::collisionCategory, &F::collisionCategory, &F::setCollisionCategory>(
            PropertyType::symbol, "collisionCategory", "visible=false")
        .bind<&Def::collisionMask, &F::collisionMask, &F::setCollisionMask>(PropertyType::symbol, "collisionMask",
                                                                            "visible=false")
        .bind<&Def::collisionGroup, &F::collisionGroup, &F::setCollisionGroup>(PropertyType::symbol,
                                                                               "collisionGroup", "visible=false");
    // pathName and shapeType live in m_settings, which outline and resetFixtures read.
    rows.settings<&F::m_settings>()
        .bind<&Settings::pathName>(PropertyType::objectName, "pathName", "visible=false")
        .bind<&Settings::shapeType>(PropertyType::ShapeType, "shapeType", "visible=false");
    rows.bind<&Def::useBeginContactEvent, &F::useBeginContactEvent, &F::setUseBeginContactEvent>(
            PropertyType::boolType, "useBeginContactEvent")
        .bind<&Def::useEndContactEvent, &F::useEndContactEvent, &F::setUseEndContactEvent>(PropertyType::boolType,
                                                                                           "useEndContactEvent");
}

void Box2dFixture::staticInitialise()
{
    // Names for the ShapeType values.
    new Enum("ShapeType", PropertyType::ShapeType, {{polygon, "polygon"}, {circle, "circle"}});
}

void Box2dFixture::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Pooled objects are reused: Box2D's defaults, the current filter 0
        // until data names categories.
        m_fixtures.clear();
        m_def = b2FixtureDef();
        m_size = glm::vec2(0.0f);
        m_currentCategory = 0;
        m_currentMask = 0;
        m_currentGroup = 0;
        m_beginContact.reset();
        m_endContact.reset();
        // Material and filter from the component's data reach m_def through the setters here; no
        // fixture exists yet.
        resetProperties(_info);
    } else if (stage == INIT_TREE_BUILT) {
        // With the tree built, a named child can be found. false: the new fixtures keep the
        // record's filter rather than the current bits.
        resetFixtures(false);
        // Looked up again under the node's final path.
        if (m_beginContact)
            setUseBeginContactEvent(true);
        if (m_endContact)
            setUseEndContactEvent(true);
    }
}

void Box2dFixture::deInit()
{
    destroyFixtures();
    Component::deInit();
}

// ---- Making the fixtures ----------------------------------------------------------------

b2Body* Box2dFixture::ownBody() const
{
    // The body component is asked to make its Box2D body first so that fixtures can attach; null
    // when the node has none.
    Box2dBody* bodyComponent = owner ? owner->getComponent<Box2dBody>() : nullptr;
    if (bodyComponent)
        bodyComponent->ensureBody();
    return bodyComponent ? bodyComponent->body() : nullptr;
}

void Box2dFixture::destroyFixtures()
{
    if (m_fixtures.empty())
        return;
    std::vector<b2Fixture*> gone;
    // Swapped out, so m_fixtures is empty at once, even while some destruction waits for the step.
    gone.swap(m_fixtures);
    // Destroyed in reverse order of creation.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        b2Fixture* fixture = *it;
        if (fixture->GetBody()->GetWorld()->IsLocked()) {
            // Gone after the step; meanwhile nothing reads this component back.
            fixture->GetUserData().pointer = 0;
            physics()->runUnlocked([fixture] {
                // The callback holds the raw fixture pointer; its user data was cleared above.
                HoldRotationIfInertiaFails(fixture->GetBody(), nullptr, 0.0f, fixture);
                fixture->GetBody()->DestroyFixture(fixture);
            });
        } else {
            HoldRotationIfInertiaFails(fixture->GetBody(), nullptr, 0.0f, fixture);
            fixture->GetBody()->DestroyFixture(fixture);
        }
    }
}

void Box2dFixture::resetFixtures(bool applyCurrent)
{
    b2Body* body = ownBody();
    // Checked before anything is destroyed, so a locked world keeps the old fixtures until the
    // deferred reset runs.
    if (physics()->isLocked()) {
        // Made after the step (a body built then makes its fixtures itself).
        if (body) {
            // A handle rather than this: the component may be freed or reused before the callback,
            // so it is looked up again and skipped when FREE.
            const PoolHandle self = handle;
            physics()->runUnlocked([self, applyCurrent] {
                Box2dFixture* fixture = Box2dFixture::getComponent(self);
                if (fixture && fixture->state != Component::FREE)
                    fixture->resetFixtures(applyCurrent);
            });
        }
        return;
    }
    // Old fixtures go first, so a reset never leaves two sets on the body.
    destroyFixtures();
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; no fixture is made");
        return;
    }
    glm::mat3x2 placement(1.0f);
    const Path* path = outline(&placement);
    if (path) {
        if (m_settings.shapeType == polygon)
            makePolygons(body, *path, placement);
        else if (m_settings.shapeType == circle)
            makeCircle(body, *path, placement);
        else
            VRN_COMPONENT_LOG(Warning, "unknown shape type %d; no fixture is made",
                              static_cast<int>(m_settings.shapeType));
    }
    // The record must not keep pointing at a shape that lived only inside makePolygons or
    // makeCircle.
    m_def.shape = nullptr;
    if (applyCurrent)
        applyCurrentFilter();
}

Path* Box2dFixture::outline(glm::mat3x2* placement) const
{
    // The node's frame scaled by its world scale: the body carries rotation
    // and position, flip does the mirroring.
    const glm::vec2 scale = owner->worldScale();
    // Example: world scale (2, -1) doubles x and mirrors y, with no translation.
    glm::mat3x2& m = *placement;
    m = glm::mat3x2(1.0f);
    m[0].x = scale.x;
    m[1].y = scale.y;
    Node* node = owner;
    // Without a name, the owner's own Path is used.
    if (m_settings.pathName) {
        node = owner->getChildByPath(m_settings.pathName);
        if (!node) {
            VRN_COMPONENT_LOG(Warning, "no node \"%s\" below the node; no fixture is made", m_settings.pathName);
            return nullptr;
        }
        node->localTransformation(&m);
    }
    auto* path = node->getComponentThatImplements<Path>();
    if (!path) {
        VRN_COMPONENT_LOG(Warning, "node %s has no Path; no fixture is made",
                          node->pathName() ? node->pathName() : node->idText());
        return nullptr;
    }
    return path;
}

void Box2dFixture::makePolygons(b2Body* body, const Path& path, const glm::mat3x2& placement)
{
    m_size = path.size();
    // The pieces from the memo when the outline was cut before, else cut
    // now (and kept when small).
    OutlineMemo& memo = outlineMemo();
    // An exact point match, so moving a single point misses the memo.
    const MemoOutline* known = memo.find(path.points());
    std::vector<b2Polygon> pieces;
    if (!known) {
        path.getConvexPolygons(&pieces, MaxPieces);
        if (memo.keep(path.points(), pieces))
            known = memo.find(path.points());
    }
    const std::size_t pieceCount = known ? known->pieceCount : pieces.size();
    if (pieceCount == 0) {
        VRN_COMPONENT_LOG(Warning, "the outline gives no convex piece; no fixture is made");
        return;
    }
    b2PolygonShape shape;
    for (size_t k = 0; k < pieceCount; ++k) {
        const int32_t vertexCount = known ? known->pieces[k].vertexCount : pieces[k].vertexCount;
        const float* xs = known ? known->pieces[k].x.data() : pieces[k].x.data();
        const float* ys = known ? known->pieces[k].y.data() : pieces[k].y.data();
        // A flat first piece costs that piece, not the rest of the outline.
        if (k == 0) {
            // The reason comes from the memo on a hit, else from IsUsable below.
            int32_t reason = known ? known->firstReason : -1;
            if (known ? !known->firstUsable : !pieces.front().IsUsable(false, &reason)) {
                VRN_COMPONENT_LOG(Warning, "the outline's first piece is unusable (%s); skipped",
                                  b2Polygon::ReasonText(reason));
                continue;
            }
        }
        b2Vec2 vertices[MaxPolygonVertices];
        // At most MaxPolygonVertices are read; a larger count is rejected just after.
        const int32_t count = std::min(vertexCount, MaxPolygonVertices);
        for (int32_t i = 0; i < count; ++i) {
            const size_t v = static_cast<size_t>(i);
            // Each vertex is taken with w = 1, so the placement's translation applies as well as
            // its scale.
            vertices[i] = toB2(placement * glm::vec3(xs[v], ys[v], 1.0f));
        }
        // Box2D aborts on what it cannot make a polygon of.
        if (vertexCount > MaxPolygonVertices || !CanSetPolygonShape(vertices, count)) {
            VRN_COMPONENT_LOG(Warning, "piece %u of the outline is degenerate; skipped", static_cast<unsigned>(k));
            continue;
        }
        shape.Set(vertices, count);
        // One fixture per usable piece, all sharing m_def's material and filter.
        createFixture(body, shape);
    }
}

void Box2dFixture::makeCircle(b2Body* body, const Path& path, const glm::mat3x2& placement)
{
    m_size = path.size();
    // Only the linear part: the radius is the farthest transformed point from the transformed
    // centre. Example: points (±1, 0) and (0, ±1) at scale 2 give radius 2.
    const glm::mat2 linear(placement[0], placement[1]);
    const glm::vec2 centre = linear * path.center();
    float radius = 0.0f;
    for (const glm::vec2& p : path.points())
        radius = std::max(radius, glm::length(linear * p - centre));
    // The negated test also turns away a NaN radius.
    if (!(radius > 0.0f)) {
        VRN_COMPONENT_LOG(Warning, "circle radius %g is not positive; no fixture is made", static_cast<double>(radius));
        return;
    }
    b2CircleShape shape;
    shape.m_radius = radius;
    // The placement's translation is added to the centre only after the radius is measured.
    shape.m_p = toB2(centre + placement[2]);
    createFixture(body, shape);
    // m_size becomes the circle's diameter, replacing the outline size set above.
    m_size = glm::vec2(2.0f * radius);
}

b2Fixture* Box2dFixture::createFixture(b2Body* body, const b2Shape& shape)
{
    // The record points at the caller's shape only for the duration of CreateFixture.
    m_def.shape = &shape;
    // userData holds this component's address, so a fixture leads back to it.
    m_def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Called before the fixture joins the body, with the new shape and its density.
    HoldRotationIfInertiaFails(body, &shape, m_def.density);
    b2Fixture* fixture = body->CreateFixture(&m_def);
    m_def.shape = nullptr;
    m_fixtures.push_back(fixture);
    return fixture;
}

void Box2dFixture::flip(bool horizontal)
{
    if (m_fixtures.empty())
        return;
    // The same deferral as in resetFixtures, with the flip direction carried along.
    if (physics()->isLocked()) {
        const PoolHandle self = handle;
        physics()->runUnlocked([self, horizontal] {
            Box2dFixture* fixture = Box2dFixture::getComponent(self);
            if (fixture && fixture->state != Component::FREE)
                fixture->flip(horizontal);
        });
        return;
    }
    b2Body* body = ownBody();
    if (!body)
        return;
    // Horizontal negates x, vertical negates y.
    const b2Vec2 factors = horizontal ? b2Vec2(-1.0f, 1.0f) : b2Vec2(1.0f, -1.0f);
    // Back to front, each fixture replaced at its own index.
    for (size_t k = m_fixtures.size(); k-- > 0;) {
        b2Fixture* old = m_fixtures[k];
        const b2Shape* shape = old->GetShape();
        b2CircleShape circleShape;
        b2PolygonShape polygonShape;
        const b2Shape* mirrored = nullptr;
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* c = static_cast<const b2CircleShape*>(shape);
            circleShape.m_radius = c->m_radius;
            circleShape.m_p.Set(c->m_p.x * factors.x, c->m_p.y * factors.y);
            mirrored = &circleShape;
        } else if (shape->GetType() == b2Shape::e_polygon) {
            // Reversed, so that the mirrored order stays counter-clockwise.
            const auto* p = static_cast<const b2PolygonShape*>(shape);
            b2Vec2 vertices[b2_maxPolygonVertices];
            const int32_t n = p->m_count;
            for (int32_t i = 0; i < n; ++i) {
                // Example: a, b, c mirrored become c', b', a'.
                const b2Vec2& v = p->m_vertices[n - 1 - i];
                vertices[i].Set(v.x * factors.x, v.y * factors.y);
            }
            if (!CanSetPolygonShape(vertices, n))
                continue;
            polygonShape.Set(vertices, n);
            mirrored = &polygonShape;
        } else {
            continue;
        }
        m_def.shape = mirrored;
        m_def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        HoldRotationIfInertiaFails(body, mirrored, m_def.density);
        // The new fixture is made before the old one goes, each with its own mass-related call.
        b2Fixture* fresh = body->CreateFixture(&m_def);
        m_def.shape = nullptr;
        HoldRotationIfInertiaFails(body, nullptr, 0.0f, old);
        old->GetBody()->DestroyFixture(old);
        m_fixtures[k] = fresh;
    }
    // New fixtures took the record's filter from m_def, so the current bits are pushed again.
    applyCurrentFilter();
}

bool Box2dFixture::isInside(const glm::vec2& worldPoint) const
{
    const b2Vec2 point = toB2(worldPoint);
    for (const b2Fixture* fixture : m_fixtures) {
        // True at the first fixture that contains the point; with no fixtures, false.
        if (fixture->TestPoint(point))
            return true;
    }
    return false;
}

// Drops the entry for a fixture destroyed elsewhere; a fixture not in the list is ignored.
void Box2dFixture::onFixtureDestroyed(b2Fixture* fixture)
{
    for (size_t k = m_fixtures.size(); k-- > 0;) {
        if (m_fixtures[k] == fixture) {
            m_fixtures.erase(m_fixtures.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    }
}

Box2dBody* Box2dFixture::body() const
{
    if (m_fixtures.empty())
        return nullptr;
    // Read back from the Box2D body's user data; null before any fixture exists.
    return reinterpret_cast<Box2dBody*>(m_fixtures.front()->GetBody()->GetUserData().pointer);
}

// ---- Material ---------------------------------------------------------------------------

void Box2dFixture::setDensity(float density)
{
    // A negative density becomes 0, both in the record and on every fixture.
    m_def.density = density < 0.0f ? 0.0f : density;
    for (b2Fixture* fixture : m_fixtures)
        fixture->SetDensity(m_def.density);
    for (b2Fixture* fixture : m_fixtures) {
        // Mass is recomputed only after every density is set, once per fixture.
        HoldRotationIfInertiaFails(fixture->GetBody());
        fixture->GetBody()->ResetMassData();
    }
}

void Box2dFixture::setFriction(float friction)
{
    m_def.friction = friction;
    for (b2Fixture* fixture : m_fixtures)
        fixture->SetFriction(friction);
}

void Box2dFixture::setRestitution(float restitution)
{
    m_def.restitution = restitution;
    for (b2Fixture* fixture : m_fixtures)
        fixture->SetRestitution(restitution);
}

void Box2dFixture::setSensor(bool sensor)
{
    m_def.isSensor = sensor;
    for (b2Fixture* fixture : m_fixtures)
        fixture->SetSensor(sensor);
}

// ---- Collision filter -------------------------------------------------------------------

const char* Box2dFixture::collisionCategory() const { return physics()->collisionCategory(m_currentCategory); }

// Getters name the current bits, so an override shows through.
const char* Box2dFixture::collisionMask() const { return physics()->collisionCategory(m_currentMask); }

const char* Box2dFixture::collisionGroup() const
{
    return physics()->collisionGroup(static_cast<uint16_t>(m_currentGroup));
}

void Box2dFixture::sayUnknownCategory(const char* property, const char* names) const
{
    char name[64];
    // Null when every name in the list is known; otherwise the unknown one is copied into name.
    const char* unknown = physics()->unknownCollisionCategory(names, name, sizeof name);
    if (!unknown)
        return;
    // The key mixes the address of the property string with each character of the unknown name, so
    // each property and name pair warns once.
    uint64_t key = reinterpret_cast<uintptr_t>(property);
    for (const char* c = unknown; *c; ++c)
        key = key * 1099511628211ull ^ static_cast<unsigned char>(*c);
    if (unknownCategories.first(key))
        VRN_COMPONENT_LOG(Warning, "\"%s\" \"%s\": \"%s\" names no collision category; it gives no bit", property,
                          names, unknown);
}

void Box2dFixture::setCollisionCategory(const char* names)
{
    // Null or empty text keeps the earlier value.
    if (!hasText(names))
        return;
    // Data sets both the record and the current bits, so any earlier override is dropped.
    m_def.filter.categoryBits = m_currentCategory = physics()->collisionCategory(names);
    sayUnknownCategory("collisionCategory", names);
    applyCurrentFilter();
}

void Box2dFixture::setCollisionMask(const char* names)
{
    if (!hasText(names))
        return;
    m_def.filter.maskBits = m_currentMask = physics()->collisionCategory(names);
    sayUnknownCategory("collisionMask", names);
    applyCurrentFilter();
}

void Box2dFixture::setCollisionGroup(const char* name)
{
    if (!hasText(name))
        return;
    m_def.filter.groupIndex = m_currentGroup = static_cast<int16_t>(physics()->collisionGroup(name));
    applyCurrentFilter();
}

void Box2dFixture::overrideCollisionCategory(const char* names)
{
    // Overrides change only the current bits; the record keeps the data value for the reset calls.
    overrideCollisionCategory(static_cast<int>(physics()->collisionCategory(names)));
}

void Box2dFixture::overrideCollisionCategory(int bits)
{
    m_currentCategory = static_cast<uint16_t>(bits);
    applyCurrentFilter();
}

void Box2dFixture::overrideCollisionMask(const char* names)
{
    overrideCollisionMask(static_cast<int>(physics()->collisionCategory(names)));
}

void Box2dFixture::overrideCollisionMask(int bits)
{
    m_currentMask = static_cast<uint16_t>(bits);
    applyCurrentFilter();
}

void Box2dFixture::overrideCollisionGroup(const char* name)
{
    // An empty or null name gives group 0.
    overrideCollisionGroup(hasText(name) ? static_cast<int>(static_cast<int16_t>(physics()->collisionGroup(name))) : 0);
}

void Box2dFixture::overrideCollisionGroup(int group)
{
    // The int is narrowed to int16_t, the width of a Box2D group index.
    m_currentGroup = static_cast<int16_t>(group);
    applyCurrentFilter();
}

void Box2dFixture::resetCollisionCategory()
{
    // Restores the value data last set, undoing any override.
    m_currentCategory = m_def.filter.categoryBits;
    applyCurrentFilter();
}

void Box2dFixture::resetCollisionMask()
{
    m_currentMask = m_def.filter.maskBits;
    applyCurrentFilter();
}

void Box2dFixture::resetCollisionGroup()
{
    m_currentGroup = m_def.filter.groupIndex;
    applyCurrentFilter();
}

void Box2dFixture::applyCurrentFilter()
{
    // Built from the current bits alone and given to every fixture; with none, nothing happens.
    b2Filter filter;
    filter.categoryBits = m_currentCategory;
    filter.maskBits = m_currentMask;
    filter.groupIndex = m_currentGroup;
    for (b2Fixture* fixture : m_fixtures)
        fixture->SetFilterData(filter);
}

// ---- Contact events ---------------------------------------------------------------------

EventHandle Box2dFixture::contactEvent(const char* event) const
{
    // The scope is the node's path, else its id text, else empty when there is no owner.
    const char* path = owner ? owner->pathName() : nullptr;
    if (!path)
        path = owner ? owner->idText() : "";
    EventManager* events = Singleton<EventManager>::instance();
    if (!m_name)
        return events->resolveEvent(path, event);
    // Joined in a growable string: node paths and names have no fixed bound.
    std::string scope(path);
    // Example: path P and name N give the scope "P.N".
    scope += '.';
    scope += m_name;
    return events->resolveEvent(scope.c_str(), event);
}

void Box2dFixture::setUseBeginContactEvent(bool on)
{
    // Off stores an empty handle.
    m_beginContact = on ? contactEvent(ContactEvents::beginContact) : EventHandle();
}

void Box2dFixture::setUseEndContactEvent(bool on)
{
    m_endContact = on ? contactEvent(ContactEvents::endContact) : EventHandle();
}

} // namespace VRN
