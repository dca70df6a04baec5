#pragma once
// The sound manager singleton over an offline mixer, with sounds written for
// the test; the mix is read back sample by sample.
#include "audio/SoundManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/sound/SoundFiles.h"
#include "platform/sound/null/NullOutput.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

class SoundService : public ::testing::Test {
protected:
    void SetUp() override { restart(48000); }

    void TearDown() override
    {
        manager->shutdown();
        manager->processRequests(); // drops leftover requests
        VRN::ClearSymbols();
    }

    // A fresh mixer at that rate.
    void restart(unsigned rate)
    {
        manager = VRN::Singleton<VRN::SoundManager>::instance();
        manager->shutdown();
        auto output = std::make_unique<VRN::Audio::NullOutput>(VRN::Audio::NullOutput::Mode::Offline, rate);
        out = output.get();
        manager->setOutput(std::move(output));
        manager->init();
    }

    static VRN::Sound::Def* def(const std::string& path, bool loop, bool stream = false)
    {
        auto* record = new VRN::Sound::Def();
        record->filename = VRN::FixedSymbolize(path.c_str());
        record->loop = loop;
        record->stream = stream;
        return record;
    }

    // Writes the file and loads it as a sound of that name through a request;
    // the sounds already loaded are requested again so they stay.
    VRN::Sound* addSound(const char* name, const std::vector<float>& samples, unsigned rate, bool loop = false)
    {
        const std::string path = files.write(std::string(name) + ".wav", samples, rate);
        for (const auto& loaded : manager->resources())
            manager->requestResource(loaded.first, def(loaded.second->filename ? loaded.second->filename : "", false));
        manager->requestResource(VRN::FixedSymbolize(name), def(path, loop));
        manager->processRequests();
        return manager->getIfLoaded(VRN::FixedSymbolize(name));
    }

    float left(size_t frame) const { return out->samples()[2 * frame]; }
    float right(size_t frame) const { return out->samples()[2 * frame + 1]; }

    SoundFiles files;
    VRN::SoundManager* manager = nullptr;
    VRN::Audio::NullOutput* out = nullptr;
};
