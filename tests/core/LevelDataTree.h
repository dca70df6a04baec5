#pragma once
// A small data tree in a fresh temporary folder, removed again with the
// object: "global/" and the project folder "Proj/", as the scene manager
// reads them.
#include "platform/system/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VRN::LevelData {

class LevelDataTree {
public:
    LevelDataTree()
    {
        std::string pattern = VRN::System::getTempPath() + "varnel-levels-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr) << "cannot create a temporary folder from " << pattern;
        root = std::string(made ? made : "/nonexistent") + "/";
    }
    ~LevelDataTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    LevelDataTree(const LevelDataTree&) = delete;
    LevelDataTree& operator=(const LevelDataTree&) = delete;

    // Writes the text to the file below the root, creating its folders.
    void write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path path = root + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void copy(const std::string& from, const std::string& relative) const
    {
        const std::filesystem::path path = root + relative;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
    }
    void remove(const std::string& relative) const { std::filesystem::remove(root + relative); }

    std::string global() const { return root + "global/"; }
    std::string project() const { return root + "Proj/"; }

    std::string root;
};

} // namespace VRN::LevelData
