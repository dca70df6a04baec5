#include "components/particlesystems/LifetimeAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(LifetimeAffector, ParticleAffector, UPDATE_32)

void LifetimeAffector::describe(ComponentRows<LifetimeAffector>& rows)
{
    using L = LifetimeAffector;
    rows.settings<&L::m_settings>()
        .bind<&Settings::nodeName>(PropertyType::symbol, "nodeName")
        .bind<&Settings::lifetimeRange>(PropertyType::V2f, "lifetimeRange")
        .bind<&Settings::speedRange>(PropertyType::V2f, "speedRange");
}


void LifetimeAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_body = 0;
    else if (stage == INIT_LEVEL_LOADED)
        m_body = findBody(m_settings.nodeName, "nodeName");
}

void LifetimeAffector::deInit()
{
    m_body = 0;
    ParticleAffector::deInit();
}

// Only particles emitted from now on are drawn around the new lifetime. The
// stored rate goes back through the cap so that the quota follows; a rate an
// earlier, longer lifetime capped stays capped.
void LifetimeAffector::update(UpdateStage)
{
    Box2dBody* body = liveBody(m_body);
    if (!m_particleSystem || !body)
        return;
    m_particleSystem->setLifetime(mapSpeed(m_settings.speedRange, m_settings.lifetimeRange, *body));
    m_particleSystem->setEmissionRate(m_particleSystem->emissionRate());
}

} // namespace VRN
