#pragma once
// A test program's own component types, registered by the test main after
// the engine's types and, in the suites that link the game, the game's.
// A probe source names its types once, in its order:
//
//     void probeTypes(VRN::TypeList& list) { list.add<ProbeA>(); }
//     const ::TestSupport::TestTypes registration(&probeTypes);
//
// Only tests register this way: the order among probe sources follows the
// link, which no test depends on.
#include "core/TypeList.h"

namespace TestSupport {

class TestTypes {
public:
    using List = void (*)(VRN::TypeList&);
    enum class Place { Game, Probes };

    explicit TestTypes(List list, Place place = Place::Probes);

    // The game's list, then the probes'.
    static void queue(VRN::TypeList& list);
};

} // namespace TestSupport
