#include "components/ComponentTypeLists.h"

#include "components/geometry/Mesh.h"
#include "components/geometry/Path.h"
#include "components/geometry/Snap.h"
#include "core/TypeList.h"

namespace VRN {

// The outline, a spatial type that fixtures and renderers read, and the
// grid of control points beside it.
void outlineTypes(TypeList& list)
{
    list.add<Path>();
    list.add<Mesh>();
}

// Interface layout, once the level has loaded.
void layoutTypes(TypeList& list)
{
    list.add<Snap>();
}

} // namespace VRN
