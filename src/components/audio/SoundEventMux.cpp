#include "components/audio/SoundEventMux.h"

#include "audio/SoundManager.h"
#include "componentsystem/ComponentRows.h"

#include <cstdlib>

namespace VRN {

VRN_REGISTER_COMPONENT(SoundEventMux, SoundEvent, UPDATE_NONE)

void SoundEventMux::describe(ComponentRows<SoundEventMux>& rows)
{
    rows.bind<&Def::soundPool, &SoundEventMux::soundPool, &SoundEventMux::setSoundPool>(PropertyType::symbolArray,
                                                                                           "soundPool");
}

void SoundEventMux::setSoundPool(const std::vector<const char*>& names)
{
    // Copied into the lists' storage: a mux spawned again in a slot used
    // before allocates nothing.
    if (&names != &m_settings.soundPool)
        m_settings.soundPool.assign(names.begin(), names.end());
    SoundManager* manager = Singleton<SoundManager>::instance();
    m_poolSounds.resize(m_settings.soundPool.size());
    for (size_t i = 0; i < m_settings.soundPool.size(); ++i)
        m_poolSounds[i] = manager->getFor({this, "soundPool"}, m_settings.soundPool[i]);
    // An emptied pool gives the event its own sound back.
    if (m_settings.soundPool.empty())
        setSound(sound());
}

void SoundEventMux::play(float volumeScale)
{
    if (!m_settings.soundPool.empty())
        useSound(m_poolSounds[size_t(std::rand()) % m_settings.soundPool.size()]);
    SoundEvent::play(volumeScale);
}

} // namespace VRN
