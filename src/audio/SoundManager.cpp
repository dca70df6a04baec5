#include "audio/SoundManager.h"

#include "core/Symbols.h"

#include <tinyxml.h>

#include <string>

namespace VRN {

SoundManager::SoundManager()
{
    ensureDefault();
}

SoundManager::~SoundManager()
{
    unloadAll();
}

void SoundManager::ensureDefault()
{
    defaultName = FixedSymbolize("defaultSound");
    if (getIfLoaded(defaultName))
        return;
    // Built in, so a level that names no sounds (or unknown ones) still gets one.
    auto* sound = new Sound();
    sound->persistent = true;
    registerResource(defaultName, sound);
}

void SoundManager::init()
{
    ensureDefault();
}

void SoundManager::update()
{
}

void SoundManager::stop()
{
}

void SoundManager::setListenerPosition(glm::vec2 position, glm::vec2 velocity, unsigned index)
{
    (void)velocity;
    if (index == 0)
        m_listenerPosition = position;
}

void SoundManager::shutdown()
{
    unloadAll();
}

Sound::Def* SoundManager::createDefFromXml(const TiXmlElement* element, const char* folder)
{
    if (!element)
        return nullptr;
    auto* def = new Sound::Def();
    if (const char* file = element->Attribute("filename")) {
        std::string path = folder ? folder : "";
        path += file;
        def->filename = FixedSymbolize(path.c_str());
    }
    return def;
}

Sound* SoundManager::load(const char* name, const Sound::Def* def)
{
    if (Sound* loaded = getIfLoaded(name))
        return loaded;
    auto* sound = new Sound();
    sound->filename = def ? def->filename : nullptr;
    return registerResource(name, sound);
}

void SoundManager::reconfigure(const char* name, const Sound::Def* def)
{
    Sound* sound = getIfLoaded(name);
    // The built-in default has no file; data that names it keeps it so.
    if (sound && def && def->filename)
        sound->filename = def->filename;
}

} // namespace VRN
