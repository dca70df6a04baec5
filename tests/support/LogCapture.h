/*
 * Swaps a logger's sink for one that appends to a string, and restores the previous sink on
 * destruction.
 */
#pragma once

#include "platform/Logger.h"

#include <cstddef>
#include <string>

// Collects what a logger would append while it lives, then restores the
// logger's previous sink.
class LogCapture {
public:
    explicit LogCapture(Logger& target = logger)
        : m_logger(target)
    {
        // The sink writes through this, so the object must stay alive until the destructor
        // restores the previous sink.
        m_previous = m_logger.setSink([this](const char* text, size_t length) { m_text.append(text, length); });
    }
    ~LogCapture() { m_logger.setSink(std::move(m_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return m_text; }
    bool contains(const std::string& part) const { return m_text.find(part) != std::string::npos; }
    // How often the part occurs.
    std::size_t count(const std::string& part) const
    {
        std::size_t found = 0;
        // Searching resumes after each match, so matches never overlap: "aa" occurs once in "aaa";
        // an empty part counts zero.
        for (std::size_t at = m_text.find(part); !part.empty() && at != std::string::npos;
             at = m_text.find(part, at + part.size()))
            ++found;
        return found;
    }
    void clear() { m_text.clear(); }

private:
    Logger& m_logger;
    Logger::Sink m_previous;
    std::string m_text;
};
