// A component type that nothing refers to: only whole-archive linking keeps
// its registration. The registration test looks it up by name.
#include "componentsystem/ComponentRegistration.h"

namespace VRN::Probes {

class ProbeLinkedOnly : public Component {
    VRN_COMPONENT(ProbeLinkedOnly)
public:
    struct Def : Component::Def {};
};

VRN_REGISTER_COMPONENT(ProbeLinkedOnly, "", UPDATE_NONE)
void ProbeLinkedOnly::staticInitialise() {}
void ProbeLinkedOnly::addDefProperties() {}

} // namespace VRN::Probes
