#include "components/ComponentTypeLists.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dContactListener.h"
#include "components/box2d/Box2dDistanceJoint.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dJoint.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dPrismaticJoint.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/box2d/CollisionGrid.h"
#include "components/box2d/ForceGrid.h"
#include "components/box2d/MoveAlongPath.h"
#include "components/box2d/MoveTo.h"
#include "components/box2d/SoftCollision.h"
#include "components/box2d/Terrain.h"
#include "core/TypeList.h"

namespace VRN {

// The world manager's properties with the bodies it builds; body and
// fixture, then what reads a body's contacts and drives bodies, after the
// body and the fixture they find on their node.
void bodyTypes(TypeList& list)
{
    list.add<Box2dManager>();
    list.add<Box2dBody>();
    list.add<Box2dFixture>();
    list.add<Box2dContactListener>();
    list.add<SoftCollision>();
    list.add<MoveTo>();
    list.add<MoveAlongPath>();
}

// Joints between the bodies: the abstract base before its kinds.
void jointTypes(TypeList& list)
{
    list.add<Box2dJoint>();
    list.add<Box2dRevoluteJoint>();
    list.add<Box2dPrismaticJoint>();
    list.add<Box2dDistanceJoint>();
    list.add<Box2dRopeJoint>();
}

// The wind field and the path-finding grid: force grids are built while
// objects load and the collision grid sums them when the level has loaded;
// terrain marks fixtures for the collision grid.
void gridTypes(TypeList& list)
{
    list.add<ForceGrid>();
    list.add<Terrain>();
    list.add<CollisionGrid>();
}

} // namespace VRN
