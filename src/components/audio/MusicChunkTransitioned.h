#pragma once
// A music chunk with an introduction played once before the first loop and
// an ending played once after the last: both on the same bar grid and the
// same two voices as the loops, so neither leaves a gap.
#include "components/audio/MusicChunk.h"

#include <glm/vec2.hpp>

namespace VRN {

class MusicChunkTransitioned : public MusicChunk {
    VRN_COMPONENT(MusicChunkTransitioned)
public:
    struct Def : MusicChunk::Def {
        const char* inTransition = nullptr;
        const char* outTransition = nullptr;
        glm::uvec2 transitionsLength{1u, 1u};
    };

    void init(void* data, InitStage stage) override;
    void deInit() override;
    void update(UpdateStage) {}

    void onChunkPlay() override;
    // The introduction when there is one.
    const Chunk* getFirstChunk() override;
    bool stopRightAway() const override { return !m_outTransition.sound; }
    // The ending takes the place of the loop scheduled next.
    bool stop() override;

    const char* inTransition() const { return m_inTransition.name; }
    void setInTransition(const char* name);
    const char* outTransition() const { return m_outTransition.name; }
    void setOutTransition(const char* name);
    // Bars of the introduction and of the ending, each kept in 8 bits.
    glm::uvec2 transitionsLength() const;
    void setTransitionsLength(glm::uvec2 bars);

    bool loopQueued() const { return m_loopQueued; }
    const Chunk& inTransitionChunk() const { return m_inTransition; }
    const Chunk& outTransitionChunk() const { return m_outTransition; }

private:
    Chunk m_inTransition;
    Chunk m_outTransition;
    bool m_loopQueued = false;
};

} // namespace VRN
