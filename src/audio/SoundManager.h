#pragma once
// The sound service. Until the mixer exists, sounds are names with a file:
// levels can request them, lookups answer them or the default sound, and
// nothing is played.
#include "core/Resource.h"
#include "core/ResourceManager.h"

#include <glm/vec2.hpp>

class TiXmlElement;

namespace VRN {

class Sound : public Resource {
public:
    struct Def {
        const char* scope = nullptr;
        // Fixed symbol: the scope's sound folder + "filename"; null without one.
        const char* filename = nullptr;
    };

    const char* filename = nullptr;
};

class SoundManager : public ResourceManager<Sound> {
public:
    // defaultName <- "defaultSound", which is always loaded (silent).
    SoundManager();
    ~SoundManager() override;

    void init();
    void update();
    // Stops every voice and releases the channel groups a level made.
    void stop();
    // Unloads every sound, the default one included.
    void shutdown() override;

    // A record from a "sound" element; `folder` is the scope's sound folder.
    // The caller owns it.
    Sound::Def* createDefFromXml(const TiXmlElement* element, const char* folder);
    Sound* load(const char* name, const Sound::Def* def) override;
    void reconfigure(const char* name, const Sound::Def* def) override;

    // Places a listener. Only listener 0's position is kept until the mixer
    // exists; velocities are not used.
    void setListenerPosition(glm::vec2 position, glm::vec2 velocity, unsigned index);
    // The last position given to listener 0; (0, 0) before any.
    glm::vec2 listenerPosition() const { return m_listenerPosition; }

private:
    void ensureDefault();

    glm::vec2 m_listenerPosition{0.0f, 0.0f};
};

} // namespace VRN
