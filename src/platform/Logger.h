#pragma once
// The program's log: "Varnel.log" in the documents folder, appended message
// by message (opened, written and closed each time, so nothing is lost when
// the program stops abruptly).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class Logger {
public:
    // Message kinds of the flag-gated entry points.
    enum LogFlags : int32_t {
        LOG_ALL = -1,
        LOG_ENTER = 1,
        LOG_LEAVE = 2,
        LOG_FUNCTION = 4,
        LOG_DEBUG = 16,
        LOG_INFO = 18,
        LOG_WARNING = 20,
        LOG_ERROR = 24,
        LOG_FATAL = 32,
    };

    // How much a message matters; the values are the flags' (the header tags
    // "I ", "W ", "E "). The file line itself carries no severity.
    enum Severity : int32_t {
        Info = LOG_INFO,
        Warning = LOG_WARNING,
        Error = LOG_ERROR,
    };

    // Receives every block that would be appended to the file, in place of
    // the file. Tests install one to capture lines.
    using Sink = std::function<void(const char* text, size_t length)>;

    // Logs to "Varnel.log" in the documents folder, or in the temporary
    // folder when the documents folder cannot be written.
    Logger();
    explicit Logger(const std::string& path);
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    virtual void start(bool);
    virtual void stop();
    // The formatted text and a newline, whatever the flags or started state;
    // no header. Never pass data as the format: use logText.
    virtual void logFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void logTex(const char* text, LogFlags flags);
    virtual void logRaw(const char* text);
    virtual void logHex(const char* data, unsigned length, LogFlags flags);
    virtual void indent(const char* text, LogFlags flags);
    virtual void undent(const char* text, LogFlags flags);
    // Deletes the file once it is larger than the size limit.
    virtual void limitFileSize() const;
    // Tag, source file and line, month/day hour:minute, then the tree drawing.
    virtual std::string headerString(LogFlags flags) const;

    void logFormatV(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
    // The entry point of the system (see VRN_LOG): records origin and
    // severity, then logs as logFormat does.
    void log(Severity severity, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Standard output, not the log file: the lines the system prints there
    // ("Logging to", the type registrations). A newline is added.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Number of messages of the severity logged through log() so far.
    uint32_t count(Severity severity) const;
    // The text, taken literally, and a newline (like logFormat("%s", text)).
    void logText(const char* text);

    // Returns the sink it replaces; an empty sink restores the file.
    Sink setSink(Sink sink);
    // The same for what print() writes; an empty sink restores standard output.
    Sink setPrintSink(Sink sink);
    const std::string& path() const { return m_path; }
    void setPath(const std::string& path);
    int32_t sizeLimit() const { return m_sizeLimit; }
    // Negative: no limit.
    void setSizeLimit(int32_t bytes) { m_sizeLimit = bytes; }
    uint32_t enabledFlags() const { return m_enabledFlags; }
    void setEnabledFlags(uint32_t flags) { m_enabledFlags = flags; }
    void setExtendedDrawing(bool extended) { m_extendedDrawing = extended; }
    int32_t indentDepth() const { return m_indentDepth; }
    bool isStarted() const { return m_started; }

    // Origin of the next message, stored by the caller (see VRN_LOG).
    std::string sourceFile;
    int32_t sourceLine = 0;
    // Severity of the message being logged (Info outside log()).
    Severity severity = Info;

private:
    bool enabled(LogFlags flags) const { return (m_enabledFlags & static_cast<uint32_t>(flags)) != 0; }
    void append(const char* text, size_t length);
    void appendToFile(const char* text, size_t length);
    void banner(const char* format);
    void useTemporaryFolder(const std::string& reason);

    std::string m_path;
    int32_t m_indentDepth = 0;
    int32_t m_indentStep = 4;
    int32_t m_sizeLimit = -1;
    uint32_t m_enabledFlags = 0xFFFFFFFFu;
    bool m_started = false;
    bool m_extendedDrawing = false;
    bool m_usingFallback = false;
    Sink m_sink;
    Sink m_printSink;
    uint32_t m_counts[3] = {};
};

extern Logger logger;

// The one way to log: VRN_LOG(Warning, "Camera2D %s: ...", name). The
// severity is Info, Warning or Error; the caller's file and line are recorded
// as the message's origin.
#define VRN_LOG(severity, ...) logger.log(Logger::severity, __FILE__, __LINE__, __VA_ARGS__)

// Says it once per call site (per key when one is given: a node, a camera,
// a render key), however often the site is reached:
//   VRN_LOG_ONCE(Warning, "...", ...)
//   VRN_LOG_ONCE_PER(key, Warning, "...", ...)
#define VRN_LOG_ONCE(severity, ...) VRN_LOG_ONCE_PER(0, severity, __VA_ARGS__)
#define VRN_LOG_ONCE_PER(key, severity, ...)                                   \
    do {                                                                       \
        static LogOnce vrnLogOnce_;                                            \
        if (vrnLogOnce_.first(key))                                            \
            logger.log(Logger::severity, __FILE__, __LINE__, __VA_ARGS__);     \
    } while (0)

// The memory of a log-once call site: the keys it has spoken for. Allocates
// only when it speaks.
class LogOnce {
public:
    template <typename Key>
    bool first(const Key& key)
    {
        return firstKey(toKey(key));
    }
    // Lets the key speak again (its object was reset or is gone).
    template <typename Key>
    void forget(const Key& key)
    {
        forgetKey(toKey(key));
    }

private:
    template <typename Key>
    static uint64_t toKey(const Key& key)
    {
        if constexpr (std::is_pointer_v<Key>)
            return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        else
            return static_cast<uint64_t>(key);
    }
    bool firstKey(uint64_t key);
    void forgetKey(uint64_t key);

    std::vector<uint64_t> m_said;
};
