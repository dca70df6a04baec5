#pragma once
// Start-up shared by the fuzz targets: the engine's registries, a log that
// discards (the targets run millions of inputs), the GL layer recording
// instead of drawing, and a scratch folder for inputs that loaders read from
// files.
#include "Varnel.h"
#include "componentsystem/ComponentManager.h"
#include "core/Singleton.h"
#include "platform/Logger.h"
#include "platform/OpenGL/recording/GLRecorder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace VRN::FuzzSupport {

// Once per process; later calls do nothing. With a game, its types join
// the registries after the engine's, as in the game's start-up.
inline void boot(VarnelGame* game = nullptr)
{
    static bool booted = false;
    if (booted)
        return;
    booted = true;
    // Nothing reaches a file; VARNEL_FUZZ_LOG=1 keeps the log for a replay.
    if (!std::getenv("VARNEL_FUZZ_LOG"))
        logger.setSink([](const char*, size_t) {});
    Varnel::initRegistries(game);
    Singleton<ComponentManager>::instance()->init();
    static GLRecorder recorder;
    // The recorder would keep every call of millions of runs.
    recorder.calls.reserve(1024);
}

// The GL recorder's call list emptied (it grows with every run).
inline void forgetGLCalls()
{
    if (GLRecorder* recorder = GLRecorder::current())
        recorder->clear();
}

// A folder of this process, made on first use and removed at exit, ending
// in "/".
inline const std::string& scratch()
{
    struct Folder {
        Folder()
            : path(std::filesystem::temp_directory_path().string() + "/varnel-fuzz-" + std::to_string(getpid()) + "/")
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

// Writes the bytes to the file (below scratch() when relative), creating its
// folders; the path written.
inline std::string writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = name.empty() || name[0] == '/' ? name : scratch() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

inline std::string writeFile(const std::string& name, const std::string& text)
{
    return writeFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace VRN::FuzzSupport
