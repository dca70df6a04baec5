#include "components/ComponentTypeLists.h"

#include "components/ui/Button.h"
#include "components/ui/Knob.h"
#include "components/ui/KnobOption.h"
#include "core/TypeList.h"

namespace VRN {

// Menu widgets: the knob's options before the knob that steers them.
void knobTypes(TypeList& list)
{
    list.add<KnobOption>();
    list.add<Knob>();
}

// The button widget turns input into node events.
void buttonTypes(TypeList& list)
{
    list.add<Button>();
}

} // namespace VRN
