#pragma once
// A data folder of the test's own in a fresh temporary directory. The engine
// finds its data folder once and keeps it, so the suite points
// VARNEL_DATA_DIR here from a static initialiser, before anything asks; one
// translation unit per suite defines VARNEL_TEMP_DATA_ROOT_OWNER before
// including this header.
#include "platform/system/File.h"
#include "platform/system/System.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDataRoot {
public:
    static TempDataRoot& instance()
    {
        static TempDataRoot root;
        return root;
    }

    // Ends in "/".
    const std::string& path() const { return m_path; }

    // Writes the bytes to path() + relative, creating folders; the full path.
    std::string write(const std::string& relative, const std::string& bytes) const
    {
        const std::string full = m_path + relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
        return full;
    }
    void remove(const std::string& relative) const { std::filesystem::remove(m_path + relative); }

private:
    TempDataRoot()
    {
        char pattern[] = "/tmp/varnel-test-data-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = std::string(made ? made : "/tmp") + "/";
        setenv("VARNEL_DATA_DIR", m_path.c_str(), 1);
    }
    ~TempDataRoot()
    {
        std::error_code ignored;
        if (m_path.rfind("/tmp/varnel-test-data-", 0) == 0)
            std::filesystem::remove_all(m_path, ignored);
    }

    std::string m_path;
};

#ifdef VARNEL_TEMP_DATA_ROOT_OWNER
namespace {
const bool tempDataRootMade = (TempDataRoot::instance(), true);
}
#endif
