#pragma once
// A collectible in a trigger volume: the first entry collects it (its sound,
// the global "onCollect"); `refreshTime` game seconds later it can be
// collected again (the global "onRefresh"); 0 never. What `type` and `value`
// give is up to whoever listens.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <string>

namespace VRN {
class Sound;
}

namespace VarnelGames {

class Pickup : public VRN::Component {
    VRN_COMPONENT(Pickup)
public:
    enum Type : int32_t { energy = 0, none = 1 };

    struct Settings {
        int32_t type = none;
        float value = 0.0f;
        float refreshTime = 0.0f;
    };
    // The sound is kept resolved, not as its name.
    struct Def : VRN::Component::Def, Settings {
        std::string sound;
    };

    // Its enumeration's labels and tag: the type list runs it before the
    // type's own registration, whose rows name the tag.
    static void registerEnumerations();
    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void collect(void*);
    void refresh();
    bool collected() const { return m_collected; }

    // The resolved sound's name, or null.
    const char* soundName() const;
    // Null or an unknown name leaves the pickup silent.
    void setSoundName(const char* name);
    const Settings& settings() const { return m_settings; }

private:
    std::string soundText() const;
    void setSoundText(std::string name) { setSoundName(name.c_str()); }

    Settings m_settings;
    bool m_collected = false;
    VRN::Sound* m_sound = nullptr;
    const char* m_joined = nullptr;
    VRN::PoolHandle m_refreshTask = 0;
};

} // namespace VarnelGames
