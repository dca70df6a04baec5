// Writes the scene target's seeds from a data tree: one input per level of
// the game's registry (the environments it is registered with, and its
// configuration, objects and resources, each in its section), and one per
// environment of the project (its files in the sections, read beside the
// game's environment, or alone for the game's own), so that the fuzzer
// starts from what a level of the game reads together.
//   fuzz_level_seeds <data folder> <output folder>
// Comments and indentation are left out: they would only spend the target's
// input length.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "VarnelGame.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file without its comments and the blanks that begin its lines.
std::string compact(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", at + 4);
            at = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        const char c = text[at++];
        if (lineStart && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
            continue;
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

bool writeSeed(const std::filesystem::path& path, const std::string& environments, const std::string* files)
{
    std::string input = environments;
    for (int section = 0; section < 4; ++section) {
        input += '\0';
        input += files[section];
    }
    std::ofstream out(path, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path project = std::filesystem::path(argv[1]) / "Skylume";
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    const auto projectFile = [&](const std::string& name) {
        const std::filesystem::path path = project / name;
        return std::filesystem::exists(path) ? compact(readFile(path)) : std::string();
    };
    const auto hasFiles = [&](const std::string& environment) {
        for (const char* suffix : {".resources.xml", ".templates.xml", ".config.xml", ".objects.xml"}) {
            if (std::filesystem::exists(project / "environments" / (environment + suffix)))
                return true;
        }
        return false;
    };

    VRN::FuzzSupport::boot(&VRN::FuzzEntries::game());
    VRN::FuzzEntries::game().init();
    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    int written = 0;
    std::set<std::string> levels;
    for (const char* fullName : states->levelNames()) {
        const auto* level = dynamic_cast<const VRN::LevelState*>(states->getState(fullName));
        const char* dot = std::strchr(fullName, '.');
        if (!level || !dot || !levels.insert(dot + 1).second)
            continue;
        const std::string name = dot + 1;
        std::string environments;
        for (const char* environment : level->environments) {
            if (hasFiles(environment))
                environments += (environments.empty() ? "" : " ") + std::string(environment);
        }
        const std::string files[] = {projectFile("levels/" + name + ".config.xml"),
            projectFile("levels/" + name + ".objects.xml"), projectFile("levels/" + name + ".resources.xml"), {}};
        written += writeSeed(output / ("level-" + name), environments.empty() ? "none" : environments, files);
    }
    std::set<std::string> environments;
    for (const auto& entry : std::filesystem::directory_iterator(project / "environments")) {
        const std::string file = entry.path().filename().string();
        // "env.forst.objects.xml": the name is all before the kind.
        if (!file.ends_with(".xml"))
            continue;
        const std::size_t kind = file.rfind('.', file.size() - 5);
        if (kind != std::string::npos && kind > 0)
            environments.insert(file.substr(0, kind));
    }
    for (const std::string& environment : environments) {
        const std::string base = "environments/" + environment;
        const std::string files[] = {projectFile(base + ".config.xml"), projectFile(base + ".objects.xml"),
            projectFile(base + ".resources.xml"), projectFile(base + ".templates.xml")};
        written += writeSeed(output / ("environment-" + environment), environment == "game" ? "none" : "game", files);
    }
    std::printf("%d level seeds written to %s\n", written, output.c_str());
    return written > 0 ? 0 : 1;
}
