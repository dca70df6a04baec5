#include "components/particlesystems/ParticleAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(ParticleAffector, Component)

void ParticleAffector::describe(ComponentRows<ParticleAffector>&) {}


void ParticleAffector::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_particleSystem = nullptr;
    else if (stage == INIT_TREE_BUILT)
        m_particleSystem = owner ? owner->getComponentThatImplements<ParticleSystem>() : nullptr;
}

float ParticleAffector::lifeFraction(const Particle& particle)
{
    return particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
}

} // namespace VRN
