#pragma once
// One entry per parser, shared by the libFuzzer targets (fuzz_<name>) and the
// test that replays fuzz/regressions/<name>/. Each takes any bytes, returns 0
// and must neither crash nor hang; bad data ends in a log line. The engine's
// registries must be up and a GLRecorder installed.
#include <cstddef>
#include <cstdint>

namespace VRN {
class VarnelGame;
}

namespace VRN::FuzzEntries {

// The game the game's targets boot with (FuzzSupport::boot): its types join
// the registries, its managers the table (built with the game's library:
// skylume_fuzz_entries).
VarnelGame& game();

// The XML utility (and that its depth count holds: traps otherwise).
int fuzzXml(const uint8_t* data, size_t size);
// A level load with the game's types, managers and templates, its files from
// the input's sections split by zero bytes: the environments' names, the
// level's configuration, objects and resources, and the project's templates
// (built with the game's library: skylume_fuzz_entries).
int fuzzScene(const uint8_t* data, size_t size);
// A translation table.
int fuzzLanguage(const uint8_t* data, size_t size);
// A bitmap-font description file.
int fuzzFont(const uint8_t* data, size_t size);
// An image file through the texture manager.
int fuzzTexture(const uint8_t* data, size_t size);
// A shader element, its vertex and its fragment source, split by zero bytes.
int fuzzShader(const uint8_t* data, size_t size);
// A sound element (first byte 0) or a sound file loaded whole (1) or
// streamed (2 and up), played and mixed offline.
int fuzzSound(const uint8_t* data, size_t size);
// An animation bundle file, bound to a character's animators and played
// through its states.
int fuzzAnimation(const uint8_t* data, size_t size);
// An outline cut into convex pieces that become Box2D fixtures.
int fuzzOutline(const uint8_t* data, size_t size);
// A "forcegrid" element and the level's force-grid file: the first byte
// picks the binary file (even) or the text file (odd), the bytes up to the
// next zero byte are "cells", the rest the file.
int fuzzForcegrid(const uint8_t* data, size_t size);
// The game's time-of-day curve text, read into segments and evaluated
// (built with the game's library: skylume_fuzz_entries).
int fuzzDaytime(const uint8_t* data, size_t size);

} // namespace VRN::FuzzEntries
