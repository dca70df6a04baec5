// Encodes 16-bit WAV files as Ogg Vorbis with SFML, keeping every frame: the
// music loops must stay exactly their bars long, so the written file is read
// back and its frame count compared with the input's.
//
// Not part of the CMake build; tools/data/make_music.py builds and runs it:
//   g++ -O2 -std=c++20 tools/data/encode_ogg.cpp -o /tmp/encode_ogg $(pkg-config --cflags --libs sfml-audio)
//
// Usage: encode_ogg in.wav out.ogg [in.wav out.ogg ...]

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>

#include <cstdio>
#include <vector>

namespace {

bool encode(const char* from, const char* to)
{
    sf::InputSoundFile input;
    if (!input.openFromFile(from)) {
        std::fprintf(stderr, "cannot read %s\n", from);
        return false;
    }
    std::vector<sf::Int16> samples(static_cast<size_t>(input.getSampleCount()));
    const sf::Uint64 read = input.read(samples.data(), samples.size());
    {
        sf::OutputSoundFile output;
        if (!output.openFromFile(to, input.getSampleRate(), input.getChannelCount())) {
            std::fprintf(stderr, "cannot write %s\n", to);
            return false;
        }
        output.write(samples.data(), read);
    }
    sf::InputSoundFile check;
    if (!check.openFromFile(to) || check.getSampleCount() != read) {
        std::fprintf(stderr, "%s: %llu samples written, %llu read back\n", to, static_cast<unsigned long long>(read),
                     static_cast<unsigned long long>(check.getSampleCount()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: encode_ogg in.wav out.ogg [in.wav out.ogg ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2)
        if (!encode(argv[i], argv[i + 1]))
            return 1;
    return 0;
}
