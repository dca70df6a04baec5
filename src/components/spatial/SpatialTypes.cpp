#include "components/ComponentTypeLists.h"

#include "components/spatial/AnimationController.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/Move.h"
#include "components/spatial/MoveAlong.h"
#include "components/spatial/NodeAnimator.h"
#include "components/spatial/Rotator.h"
#include "components/spatial/Sizer.h"
#include "components/spatial/Spatial2d.h"
#include "components/spatial/TickInterpolator.h"
#include "core/TypeList.h"

namespace VRN {

// The spatial base: everything with an extent derives from it.
void spatialBaseTypes(TypeList& list)
{
    list.add<Spatial2d>();
}

// The tick interpolator; the animation state machine and the node animator
// before the controller that binds them; spinning and sizing nodes on the
// spatial base; movers driven by actions and by another node's position.
void movementTypes(TypeList& list)
{
    list.add<TickInterpolator>();
    list.add<AnimationStateMachine>();
    list.add<NodeAnimator>();
    list.add<AnimationController>();
    list.add<Rotator>();
    list.add<Sizer>();
    list.add<Move>();
    list.add<MoveAlong>();
}

} // namespace VRN
