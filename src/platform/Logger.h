#pragma once
// PLACEHOLDER: replaced by the full logger (keep these names).
#include <string>

class Logger {
public:
    virtual ~Logger() = default;
    virtual void start(bool) {}
    virtual void stop() {}
    virtual void logFormat(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
};

extern Logger logger;
