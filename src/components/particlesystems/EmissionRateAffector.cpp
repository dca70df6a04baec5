/*
 * At level load, binds the body of the node named in nodeName. Each frame, it turns that body's
 * speed into the owning system's emission rate through mapSpeed, from speedRange onto
 * emissionRateRange.
 */
#include "components/particlesystems/EmissionRateAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(EmissionRateAffector, ParticleAffector, UPDATE_32)

void EmissionRateAffector::describe(ComponentRows<EmissionRateAffector>& rows)
{
    using E = EmissionRateAffector;
    rows.settings<&E::m_settings>()
        .bind<&Settings::nodeName>(PropertyType::symbol, "nodeName")
        .bind<&Settings::emissionRateRange>(PropertyType::V2f, "emissionRateRange")
        .bind<&Settings::speedRange>(PropertyType::V2f, "speedRange");
}


void EmissionRateAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    // Cleared at allocation. The body is looked up only at the level-loaded stage, so a node made
    // after that is never bound.
    if (stage == INIT_ALLOCATED)
        m_body = 0;
    else if (stage == INIT_LEVEL_LOADED)
        m_body = findBody(m_settings.nodeName, "nodeName");
}

void EmissionRateAffector::deInit()
{
    // The handle is dropped before the base's deInit, so hasBody reports no body afterwards.
    m_body = 0;
    ParticleAffector::deInit();
}

// Every frame, in view or not; the system caps the rate and restarts when
// the quota grows.
void EmissionRateAffector::update(UpdateStage)
{
    // The body is fetched through its handle every frame rather than kept as a pointer, and update
    // returns early whenever none comes back.
    Box2dBody* body = liveBody(m_body);
    if (!m_particleSystem || !body)
        return;
    m_particleSystem->setEmissionRate(mapSpeed(m_settings.speedRange, m_settings.emissionRateRange, *body));
}

} // namespace VRN
