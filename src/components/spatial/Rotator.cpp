#include "components/spatial/Rotator.h"

#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/TemplateManager.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Rotator, Spatial2d, UPDATE_128)

void Rotator::describe(ComponentRows<Rotator>& rows)
{
    rows.settings<&Rotator::m_settings>().bind<&Settings::speed>(PropertyType::f32, "speed", "step=0.01");
}

void Rotator::init(void*, InitStage) {}

void Rotator::deInit()
{
    // The template link is kept by address: a later component in this pool
    // slot must not inherit it.
    if (Singleton<TemplateManager>::exists())
        Singleton<TemplateManager>::instance()->removeLinkInfo(this);
}

void Rotator::update(UpdateStage)
{
    if (!owner)
        return;
    const auto step = static_cast<float>(GameClock::get()->frameTime());
    owner->setRotation(owner->rotation() + m_settings.speed * step);
    owner->setDirty();
    owner->setBoundingBoxDirty(true, true);
}

} // namespace VRN
