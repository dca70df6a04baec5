// The convex decomposition and Box2D's polygon shapes: any outline, as a
// level's Path gives it, cut into pieces that become fixtures. Box2D aborts
// the process on a polygon it cannot take, so every piece handed to it must
// have passed the checks first.
#include "FuzzEntries.h"

#include "components/geometry/BodyMass.h"
#include "components/geometry/ConvexDecomposition.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cstring>
#include <vector>

namespace VRN::FuzzEntries {

// Byte 0: the scale the pieces are placed at (a fixture scales by its
// node's world scale); then up to 48 points of two 16-bit coordinates each,
// in 1/64 units, so that near and repeated points are common.
int fuzzOutline(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const float scale = 0.01f + static_cast<float>(data[0]) / 16.0f;
    std::vector<float> x, y;
    for (size_t at = 1; at + 4 <= size && x.size() < 48; at += 4) {
        int16_t px = 0, py = 0;
        std::memcpy(&px, data + at, 2);
        std::memcpy(&py, data + at + 2, 2);
        x.push_back(static_cast<float>(px) / 64.0f);
        y.push_back(static_cast<float>(py) / 64.0f);
    }
    b2Polygon outline(x.data(), y.data(), static_cast<int32_t>(x.size()));
    std::vector<b2Polygon> pieces(64);
    const int32_t made = DecomposeConvex(&outline, pieces.data(), 64);

    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bodyDef);
    b2FixtureDef def;
    def.density = 1.0f;
    int kept = 0;
    for (int32_t k = 0; k < made && k < 64; ++k) {
        const b2Polygon& piece = pieces[static_cast<size_t>(k)];
        b2Vec2 vertices[MaxPolygonVertices];
        const int32_t count = piece.vertexCount < MaxPolygonVertices ? piece.vertexCount : MaxPolygonVertices;
        for (int32_t i = 0; i < count; ++i)
            vertices[i].Set(piece.x[static_cast<size_t>(i)] * scale, piece.y[static_cast<size_t>(i)] * scale);
        if (!CanSetPolygonShape(vertices, count))
            continue;
        b2PolygonShape shape;
        shape.Set(vertices, count);
        def.shape = &shape;
        HoldRotationIfInertiaFails(body, &shape, def.density);
        body->CreateFixture(&def);
        ++kept;
        b2PolygonShape again;
        piece.AddTo(def, again);
    }
    DecomposeConvexAndAddTo(&outline, body, &def);
    world.Step(1.0f / 300.0f, 10, 10);
    VRN_LOG(Info, "outline of %u points: %d pieces, %d kept", static_cast<unsigned>(x.size()), static_cast<int>(made),
            kept);
    return 0;
}

} // namespace VRN::FuzzEntries
