// A component type that nothing refers to: only whole-archive linking keeps
// its registration. The registration test looks it up by name.
#include "componentsystem/ComponentRows.h"

namespace VRN::Probes {

class ProbeLinkedOnly : public Component {
    VRN_COMPONENT(ProbeLinkedOnly)
public:
    struct Def : Component::Def {};
};

VRN_REGISTER_COMPONENT(ProbeLinkedOnly, Component, UPDATE_NONE)
void ProbeLinkedOnly::staticInitialise() {}
void ProbeLinkedOnly::describe(ComponentRows<ProbeLinkedOnly>&) {}

} // namespace VRN::Probes
