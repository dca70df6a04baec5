#pragma once
// A component type of a family above the one that asks for it, which the
// asker may not include (tools/check-layers.sh): the type installs itself
// and the calls the asker needs when it registers (its staticInitialise).
// Until then, and on a node without one, the asker finds none.
#include "componentsystem/ComponentInfo.h"
#include "core/Node.h"

namespace VarnelGames {

// Calls: a struct of function pointers, each taking the component found.
template <class Calls>
struct TypeAbove {
    const VRN::ComponentInfo* info = nullptr;
    Calls calls{};

    void install(const VRN::ComponentInfo& type, const Calls& with)
    {
        info = &type;
        calls = with;
    }
    // The node's component of the type, as the node's getComponent finds it.
    VRN::Component* on(const VRN::Node* node) const
    {
        return node && info ? node->getComponent(static_cast<unsigned>(info->id)) : nullptr;
    }
};

} // namespace VarnelGames
