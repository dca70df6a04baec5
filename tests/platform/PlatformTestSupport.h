#pragma once

#include "support/LogCapture.h"
// Scratch folders, environment overrides and log capture for platform tests.
#include "platform/Logger.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace VarnelTest {

// A fresh folder under /tmp, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/varnel-platform-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets (or, with null, unsets) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

using ::LogCapture;

// Shape matching for texts holding dates: in `shape`, 'A' stands for a
// letter, '9' for a digit, '_' for a digit or a blank; other characters match
// themselves. (std::regex trips GCC 12 warnings under the sanitizers.)
inline bool matchesShapeAt(const std::string& text, size_t at, const std::string& shape)
{
    if (at + shape.size() > text.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        const bool ok = shape[i] == 'A' ? std::isalpha(c) != 0
            : shape[i] == '9'           ? std::isdigit(c) != 0
            : shape[i] == '_'           ? (std::isdigit(c) != 0 || c == ' ')
                                        : c == static_cast<unsigned char>(shape[i]);
        if (!ok)
            return false;
    }
    return true;
}

inline bool matchesShape(const std::string& text, const std::string& shape)
{
    return text.size() == shape.size() && matchesShapeAt(text, 0, shape);
}

// Replaces every place matching the shape.
inline std::string replaceShape(const std::string& text, const std::string& shape, const std::string& replacement)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (matchesShapeAt(text, i, shape)) {
            out += replacement;
            i += shape.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace VarnelTest
