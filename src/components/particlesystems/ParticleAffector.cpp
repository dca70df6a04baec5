/*
 * Shared plumbing for the particle affectors. It binds the node's particle system when the tree is
 * built, derives life fractions and speed-mapped values, and resolves a named node's body into a
 * pool handle. Callers keep that handle and re-check it each frame with liveBody.
 */
#include "components/particlesystems/ParticleAffector.h"

#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(ParticleAffector, Component)

void ParticleAffector::describe(ComponentRows<ParticleAffector>&) {}


void ParticleAffector::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Cleared at allocation, then bound once when the node tree exists.
    if (stage == INIT_ALLOCATED)
        m_particleSystem = nullptr;
    else if (stage == INIT_TREE_BUILT)
        m_particleSystem = owner ? owner->getComponentThatImplements<ParticleSystem>() : nullptr;
}

float ParticleAffector::lifeFraction(const Particle& particle)
{
    // No clamp: age 0.5 of lifetime 2 gives 0.25, and an age past the lifetime gives more than 1.
    return particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
}

float ParticleAffector::mapSpeed(const glm::vec2& speedRange, const glm::vec2& outputRange, const Box2dBody& body)
{
    const float s0 = speedRange.x;
    const float s1 = speedRange.y;
    float t = 1.0f;
    // Equal ends keep t at 1, which yields the second output end.
    if (s0 != s1) {
        const float v = body.velocityLength();
        // A descending range maps its first end to 0. With speedRange (10, 2), speed 6 gives
        // (6−10)/(2−10) = 0.5, and speed 12 gives 0.
        if (s0 > s1)
            t = v >= s0 ? 0.0f : v <= s1 ? 1.0f : (v - s0) / (s1 - s0);
        else
            t = v <= s0 ? 0.0f : v >= s1 ? 1.0f : (v - s0) / (s1 - s0);
    }
    // Linear between the output ends: output (1, 3) with t = 0.5 gives 2.
    return outputRange.x + (outputRange.y - outputRange.x) * t;
}

PoolHandle ParticleAffector::findBody(const char* nodeName, const char* property) const
{
    // A null or empty name skips the lookup and goes straight to the warning.
    Node* node = nodeName && *nodeName ? Singleton<NodeManager>::instance()->getAssertedNode(nodeName) : nullptr;
    if (!node) {
        VRN_COMPONENT_LOG(Warning, "\"%s\" names no node (\"%s\"); the affector does nothing", property,
                          nodeName ? nodeName : "");
        return 0;
    }
    auto* body = node->getComponentThatImplements<Box2dBody>();
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "node \"%s\" of \"%s\" has no Box2dBody; the affector does nothing", nodeName,
                          property);
        return 0;
    }
    // Returns the handle rather than the pointer, so a body freed later is caught by liveBody
    // instead of being dereferenced.
    return body->handle;
}

Box2dBody* ParticleAffector::liveBody(PoolHandle handle)
{
    if (!handle)
        return nullptr;
    Box2dBody* body = Box2dBody::getComponent(handle);
    // A pooled slot in the FREE state counts as gone.
    return body && body->state != FREE ? body : nullptr;
}

} // namespace VRN
