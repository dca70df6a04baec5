/*
 * Writes small sound files for tests into a folder of their own under the system temp directory,
 * and deletes that folder and its contents when the object is destroyed. The folder name joins the
 * process id with a counter shared by all instances, so objects in one process get distinct
 * folders. write turns float samples into 16-bit integers and saves them through SFML, while
 * writeText stores plain text. The static helpers build sample vectors.
 */
#pragma once
// Tiny sound files written for a test into a fresh folder: WAV, OGG or FLAC
// (the extension chooses), from float samples.
#include <SFML/Audio/OutputSoundFile.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class SoundFiles {
public:
    SoundFiles()
    {
        // Shared by every instance; with the process id it also keeps folders of test processes
        // running side by side apart.
        static int serial = 0;
        m_folder = std::filesystem::temp_directory_path()
            / ("varnel-sound-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(m_folder);
    }
    ~SoundFiles()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }
    SoundFiles(const SoundFiles&) = delete;
    SoundFiles& operator=(const SoundFiles&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

    // Interleaved samples in -1..1, rounded to 16 bits as the file keeps them.
    std::string write(const std::string& name, const std::vector<float>& samples, unsigned rate, unsigned channels = 1)
    {
        const std::string path = (m_folder / name).string();
        std::vector<int16_t> raw(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            raw[i] = int16_t(std::lrint(samples[i] * 32767.0f));
        sf::OutputSoundFile file;
        // If the file cannot be opened nothing is written, but the path is still returned.
        if (file.openFromFile(path, rate, channels))
            file.write(raw.data(), raw.size());
        return path;
    }

    std::string writeText(const std::string& name, const std::string& text)
    {
        const std::string path = (m_folder / name).string();
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }

    // Value a sample takes after the 16-bit round trip.
    static float stored(float value) { return float(int16_t(std::lrint(value * 32767.0f))) / 32768.0f; }

    static std::vector<float> constant(size_t frames, float value) { return std::vector<float>(frames, value); }

    static std::vector<float> tone(size_t frames, float hz, unsigned rate, float amplitude = 0.5f)
    {
        std::vector<float> out(frames);
        for (size_t i = 0; i < frames; ++i)
            out[i] = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / rate));
        return out;
    }

private:
    std::filesystem::path m_folder;
};
