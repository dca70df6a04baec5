#include "components/spatial/Sizer.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/TemplateManager.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Sizer, Spatial2d, UPDATE_NONE)

// The size row comes from Spatial2d.
void Sizer::describe(ComponentRows<Sizer>&) {}

void Sizer::init(void*, InitStage) {}

void Sizer::deInit()
{
    // The template link is kept by address: a later component in this pool
    // slot must not inherit it.
    if (Singleton<TemplateManager>::exists())
        Singleton<TemplateManager>::instance()->removeLinkInfo(this);
}

} // namespace VRN
