#pragma once
// A data tree of a benchmark's own, in a fresh folder under the temporary
// path, removed with the object. `root` ends with a slash; it is empty when
// no folder could be made.
#include "platform/system/System.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace VRN::BenchSupport {

class TempDataTree {
public:
    // prefix: the folder's name before the random part, e.g. "varnel-physics-".
    explicit TempDataTree(const char* prefix)
    {
        std::string pattern = System::getTempPath() + prefix + "XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        root = made ? std::string(made) + "/" : std::string();
    }
    ~TempDataTree()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    TempDataTree(const TempDataTree&) = delete;
    TempDataTree& operator=(const TempDataTree&) = delete;

    // Writes a file at a path relative to the root, making its folders.
    void write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path path = root + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string root;
};

} // namespace VRN::BenchSupport
