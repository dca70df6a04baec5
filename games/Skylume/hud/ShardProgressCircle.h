#pragma once
// The ring around a pedestal: one triangle per shard the area needs, built
// from a node template at level load and filled one by one as shards come
// home. Every filled triangle's animation runs in step with a reference
// triangle, so the lit ones pulse together.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class ShardProgressCircle : public VRN::Component {
    VRN_COMPONENT(ShardProgressCircle)
public:
    struct Settings {
        // None: "progressTriangle".
        const char* elementTemplate = nullptr;
        float radius = 5.0f;
        // Kept for the data; the level's merge reads its own configuration.
        float mergeDuration = 2.0f;
        float mergeScale = 2.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // The most triangles a ring has: the area's configured "shardsInArea" is
    // read up to this many, here and by the pedestal.
    static constexpr uint32_t MaxTriangles = 64;

    // Stage 3 builds the ring (triangles empty and switched off) and finds
    // the two reference animations.
    void init(void* data, VRN::InitStage stage) override;
    // The first tick fills the triangles of the shards already returned, then
    // the component switches itself off.
    void update(VRN::UpdateStage stage);

    // Puts the index-th triangle into "full", in step with a reference; an
    // index past the triangles is refused with a log line.
    void setTriangleFull(uint32_t index);
    // Every triangle's animation machine into the named state.
    void setAllTrianglesState(const char* state);
    // "final" for all, then every triangle but the first switched off.
    void finalize();

    uint32_t triangleCount() const;

    const Settings& settings() const { return m_settings; }

private:
    void buildProgressCircle();
    VRN::Node* animationOf(uint32_t index) const;

    Settings m_settings;

    VRN::Node* m_reference0 = nullptr;
    VRN::Node* m_reference1 = nullptr;
    const char* m_animationSymbol = nullptr;
    const char* m_fullSymbol = nullptr;
    bool m_filledOnStart = false;
    // The filled triangle's animators, found again at each fill.
    std::vector<VRN::Component*> m_animators;
    static constexpr std::size_t AnimatorsAhead = 8;
};

} // namespace VarnelGames
