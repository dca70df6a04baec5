// The sound loaders. The first byte picks: 0, the rest is a "sound"
// resource element, filed as a request and loaded when the requests are
// processed; otherwise the rest is a sound file (WAV, OGG or FLAC), loaded
// whole (1) or streamed (2 and up), played on a voice and mixed for a few
// thousand frames through an offline null output, then unloaded. Element file
// names resolve in the scratch folder's "sounds/", which holds the sample
// data's sounds and the last input file.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "audio/SoundManager.h"
#include "core/Symbols.h"
#include "platform/sound/null/NullOutput.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstring>
#include <filesystem>

using namespace VRN;

namespace {

constexpr unsigned RENDER_FRAMES = 4096;

// The folder element file names resolve in, holding the sample sounds.
const std::string& soundFolder()
{
    static const std::string folder = [] {
        const std::string to = FuzzSupport::scratch() + "sounds/";
        std::filesystem::create_directories(to);
        const auto options = std::filesystem::copy_options::overwrite_existing;
        for (const char* from : {VARNEL_SOURCE_DIR "/data/global/sounds", VARNEL_SOURCE_DIR "/data/Skylume/sounds"}) {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(from, ignored))
                std::filesystem::copy(entry.path(), to + entry.path().filename().string(), options, ignored);
        }
        return to;
    }();
    return folder;
}

// The manager over an offline null output, set up again when something
// else closed it; the output belongs to the manager's mixer.
Audio::NullOutput* mixer(SoundManager* manager)
{
    static Audio::NullOutput* output = nullptr;
    if (!output || !manager->initialised()) {
        manager->shutdown();
        auto made = std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 48000);
        output = made.get();
        manager->setOutput(std::move(made));
        manager->init();
    }
    return output;
}

// A file name that leaves the sound folder (a parent step, or a path from
// the root) would read whatever the machine holds: such an attribute is
// dropped, so the element names no file.
void keepInsideFolder(TiXmlElement* element)
{
    const char* file = element->Attribute("filename");
    if (file && (file[0] == '/' || std::strstr(file, "..")))
        element->RemoveAttribute("filename");
}

void playAndRender(SoundManager* manager, Audio::NullOutput* output, Sound* sound)
{
    if (!sound)
        return;
    SoundChannel channel;
    sound->play(&channel, false);
    output->render(RENDER_FRAMES);
    manager->update();
    channel.stop();
    manager->update();
}

} // namespace

int VRN::FuzzEntries::fuzzSound(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string& folder = soundFolder();
    SoundManager* manager = Singleton<SoundManager>::instance();
    Audio::NullOutput* output = mixer(manager);
    static const char* const name = FixedSymbolize("fuzzSound");

    if (data[0] == 0) {
        TiXmlDocument document;
        if (VRN::XmlUtils::parse(&document, reinterpret_cast<const char*>(data + 1), size - 1, "fuzz")
            && document.RootElement()) {
            TiXmlElement* element = document.RootElement();
            keepInsideFolder(element);
            // The manager owns the record from the request on.
            manager->requestFromXml(element, name, nullptr, folder.c_str());
            manager->processRequests();
            playAndRender(manager, output, manager->getIfLoaded(name));
        }
    } else {
        static const std::string path = folder + "input.snd";
        FuzzSupport::writeFile(path, data + 1, size - 1);
        Sound::Def def;
        def.filename = FixedSymbolize(path.c_str());
        def.stream = data[0] >= 2;
        playAndRender(manager, output, manager->load(name, &def));
    }
    manager->unloadAll();
    manager->update();
    output->clearSamples();
    return 0;
}
