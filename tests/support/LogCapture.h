#pragma once

#include "platform/Logger.h"

#include <string>
#include <vector>

// Collects what the logger writes while it lives; restores the previous sink.
class LogCapture {
public:
    LogCapture()
    {
        m_previous = logger.setSink([this](const char* text, size_t length) { m_text.append(text, length); });
    }
    ~LogCapture() { logger.setSink(m_previous); }

    const std::string& text() const { return m_text; }
    bool contains(const std::string& part) const { return m_text.find(part) != std::string::npos; }
    void clear() { m_text.clear(); }

private:
    std::string m_text;
    Logger::Sink m_previous;
};
