/*
 * Writes log text to a file (by default in the documents folder, falling back to the temporary
 * folder) or to an installed sink instead. Header lines carry a tag, the source file and line, the
 * date and indent bars. log records the caller's file, line and severity before formatting and
 * counts severities. limitFileSize deletes an oversized file so writing starts anew, and print
 * goes to standard output or its own sink, apart from the log.
 */
#include "platform/Logger.h"

#include "platform/system/File.h"
#include "platform/system/System.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Built before ordinary static objects, so that registrations running in
// static initialisers of other files can already log, and destroyed after them.
Logger logger __attribute__((init_priority(110)));

namespace {

const char* const LOG_FILE_NAME = "Varnel.log";

// Only an exact single flag has a tag; any other value, such as a combination, gets two spaces so
// headers stay aligned.
const char* tagOf(Logger::LogFlags flags)
{
    switch (flags) {
    case Logger::LOG_ALL: return "A ";
    case Logger::LOG_ENTER: return "> ";
    case Logger::LOG_LEAVE: return "< ";
    case Logger::LOG_FUNCTION: return "F ";
    case Logger::LOG_DEBUG: return "D ";
    case Logger::LOG_INFO: return "I ";
    case Logger::LOG_WARNING: return "W ";
    case Logger::LOG_ERROR: return "E ";
    case Logger::LOG_FATAL: return "! ";
    }
    return "  ";
}

std::string baseName(const std::string& file)
{
    // Windows-style paths use '\', Linux __FILE__ uses '/'.
    const size_t separator = file.find_last_of("/\\");
    return separator == std::string::npos ? file : file.substr(separator + 1);
}

std::string parentFolder(const std::string& path)
{
    // Only '/' is looked for, so a path without one yields an empty folder and appendToFile skips
    // recreating it.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool folderWritable(const std::string& folder)
{
    return VRN::File::isDirectory(folder.c_str()) && access(folder.c_str(), W_OK | X_OK) == 0;
}

const char* safe(const char* text)
{
    return text ? text : "";
}

} // namespace

Logger::Logger()
{
    const std::string documents = VRN::System::getDocumentPath();
    // The document path ends in '/', so the text holds "//", read as one.
    m_path = documents + "/" + LOG_FILE_NAME;
    if (!folderWritable(documents))
        useTemporaryFolder("the documents folder " + documents + " cannot be written");
    print("Logging to %s\n", m_path.c_str());
}

Logger::Logger(const std::string& path)
    : m_path(path)
{
    // There is no writability check here; the temporary folder is used only after a write to this
    // path fails.
    print("Logging to %s\n", m_path.c_str());
}

Logger::~Logger()
{
    Logger::stop();
}

void Logger::start(bool)
{
    // Repeated calls write one begin banner. The size check runs first so that an oversized file
    // is removed before the banner opens the new one.
    if (m_started)
        return;
    m_started = true;
    limitFileSize();
    banner("--- Log begins on %s ---\n");
}

void Logger::stop()
{
    if (!m_started)
        return;
    m_started = false;
    limitFileSize();
    banner("--- Log ends on %s ---\n");
}

void Logger::banner(const char* format)
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char date[64] = "";
    asctime_r(&local, date);
    std::string when(date);
    if (!when.empty() && when.back() == '\n')
        when.pop_back();
    char line[128];
    const int length = std::snprintf(line, sizeof line, format, when.c_str());
    // snprintf returns the length it wanted, so the append is capped at the 127 characters the
    // buffer holds.
    if (length > 0)
        append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

void Logger::logFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logFormatV(format, arguments);
    va_end(arguments);
}

void Logger::log(Severity severity, const char* file, int line, const char* format, ...)
{
    sourceFile = file ? file : "";
    sourceLine = line;
    this->severity = severity;
    // Only Info, Warning and Error are counted; any other severity is logged but leaves the counts
    // alone.
    switch (severity) {
    case Info: ++m_counts[0]; break;
    case Warning: ++m_counts[1]; break;
    case Error: ++m_counts[2]; break;
    }
    va_list arguments;
    va_start(arguments, format);
    logFormatV(format, arguments);
    va_end(arguments);
    // Restored so that a later call which does not set the severity reads Info.
    this->severity = Info;
}

uint32_t Logger::count(Severity severity) const
{
    switch (severity) {
    case Info: return m_counts[0];
    case Warning: return m_counts[1];
    case Error: return m_counts[2];
    }
    return 0;
}

void Logger::print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char line[512];
    const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    // Example: vsnprintf cuts a 600-character result to 510 characters, so size becomes 510. The
    // newline goes at index 510 and the terminator at 511, the last byte of the buffer.
    size_t size = std::min(static_cast<size_t>(length), sizeof line - 2);
    line[size++] = '\n';
    line[size] = '\0';
    if (m_printSink) {
        m_printSink(line, size);
        return;
    }
    std::fwrite(line, 1, size, stdout);
}

Logger::Sink Logger::setPrintSink(Sink sink)
{
    Sink previous = std::move(m_printSink);
    m_printSink = std::move(sink);
    return previous;
}

bool LogOnce::firstKey(uint64_t key)
{
    // A linear search over every key said so far: the first call for a key returns true, and later
    // ones return false until forgetKey removes it.
    if (std::find(m_said.begin(), m_said.end(), key) != m_said.end())
        return false;
    m_said.push_back(key);
    return true;
}

void LogOnce::forgetKey(uint64_t key)
{
    m_said.erase(std::remove(m_said.begin(), m_said.end(), key), m_said.end());
}

void Logger::logFormatV(const char* format, va_list arguments)
{
    if (!format)
        return;
    va_list measure;
    // The measuring pass gets its own copy because vsnprintf consumes the argument list, which the
    // writing pass needs again.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return;
    // Most messages fit on the stack: a warning logged while a level runs
    // allocates nothing.
    char line[1024];
    std::vector<char> longer;
    char* message = line;
    // Example: a 1022-character message needs 1024 bytes and stays on the stack, while 1023
    // characters move it to the heap.
    if (static_cast<size_t>(length) + 2 > sizeof line) {
        longer.resize(static_cast<size_t>(length) + 2);
        message = longer.data();
    }
    std::vsnprintf(message, static_cast<size_t>(length) + 1, format, arguments);
    // The terminator written at length is replaced by the newline, and length + 1 bytes are
    // appended, so no terminator is passed on.
    message[static_cast<size_t>(length)] = '\n';
    limitFileSize();
    append(message, static_cast<size_t>(length) + 1);
}

void Logger::logText(const char* text)
{
    std::string message(safe(text));
    message += '\n';
    limitFileSize();
    append(message.data(), message.size());
}

void Logger::logTex(const char* text, LogFlags flags)
{
    if (!enabled(flags))
        return;
    limitFileSize();
    const std::string message = headerString(flags) + safe(text);
    append(message.data(), message.size());
}

void Logger::logRaw(const char* text)
{
    limitFileSize();
    const std::string message(safe(text));
    append(message.data(), message.size());
}

void Logger::logHex(const char* data, unsigned length, LogFlags flags)
{
    if (!data || !enabled(flags))
        return;
    limitFileSize();
    constexpr unsigned RUN = 20;
    // Each line covers 20 bytes: hex pairs in the first 60 characters and the bytes themselves in
    // the last 20. Positions past the data stay "-- " and '.', and bytes outside 32 to 127 show as
    // '.'. A 25-byte block gives one full line and one line of 5 bytes.
    for (unsigned offset = 0; offset < length; offset += RUN) {
        std::string line;
        for (unsigned i = 0; i < RUN; ++i)
            line += "-- ";
        line.append(RUN, '.');
        static const char digits[] = "0123456789ABCDEF";
        for (unsigned i = 0; i < RUN && offset + i < length; ++i) {
            const auto byte = static_cast<unsigned char>(data[offset + i]);
            line[3 * i] = digits[byte >> 4];
            line[3 * i + 1] = digits[byte & 0xF];
            if (byte >= 32 && byte <= 127)
                line[3 * RUN + i] = static_cast<char>(byte);
        }
        const std::string message = headerString(flags) + line;
        append(message.data(), message.size());
    }
}

void Logger::indent(const char* text, LogFlags flags)
{
    if (!enabled(flags))
        return;
    limitFileSize();
    const std::string message = headerString(flags) + (m_extendedDrawing ? "\xDA\xC4\xC4" : "+-  ") + safe(text);
    append(message.data(), message.size());
    // Depth grows after the opening line is written, so that line keeps the outer indent and the
    // lines inside it get one more step.
    m_indentDepth += m_indentStep;
}

void Logger::undent(const char* text, LogFlags flags)
{
    if (!enabled(flags))
        return;
    // Depth shrinks before the closing line is written, so it lines up with its opening line; it
    // never goes below 0.
    m_indentDepth = std::max(0, m_indentDepth - m_indentStep);
    limitFileSize();
    const std::string message = headerString(flags) + (m_extendedDrawing ? "\xC0\xC4\xC4" : "+-  ") + safe(text);
    append(message.data(), message.size());
}

void Logger::limitFileSize() const
{
    // A negative limit turns the check off. Otherwise the whole file is deleted once it is larger
    // than the limit, and the next append starts it anew.
    if (m_sizeLimit < 0)
        return;
    struct stat info;
    if (stat(m_path.c_str(), &info) == 0 && info.st_size > m_sizeLimit)
        unlink(m_path.c_str());
}

std::string Logger::headerString(LogFlags flags) const
{
    const std::string name = baseName(sourceFile);
    // There is room for the whole name plus the bracketed line number, since %15s pads short names
    // to 15 columns but never cuts long ones.
    std::vector<char> origin(name.size() + 32);
    std::snprintf(origin.data(), origin.size(), "%15s[%04d]", name.c_str(), sourceLine);

    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::snprintf(when, sizeof when, "%02d/%02d %02d:%02d ", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);

    std::string header = tagOf(flags);
    header += origin.data();
    header += when;
    for (int32_t i = 0; i < m_indentDepth; ++i) {
        // A bar marks each multiple of the step and spaces fill between: step 2 with depth 4 gives
        // "| | ". A step of 0 gives only spaces and avoids a modulo by zero.
        const bool bar = m_indentStep > 0 && i % m_indentStep == 0;
        header += bar ? (m_extendedDrawing ? '\xB3' : '|') : ' ';
    }
    return header;
}

Logger::Sink Logger::setSink(Sink sink)
{
    Sink previous = std::move(m_sink);
    m_sink = std::move(sink);
    return previous;
}

void Logger::setPath(const std::string& path)
{
    m_path = path;
    m_usingFallback = false;
}

void Logger::append(const char* text, size_t length)
{
    if (length == 0)
        return;
    if (m_sink) {
        m_sink(text, length);
        return;
    }
    appendToFile(text, length);
}

void Logger::appendToFile(const char* text, size_t length)
{
    auto write = [&] {
        size_t done = 0;
        while (done < length) {
            // Parts are at most INT_MAX bytes because each length is passed on as an int.
            const int part = static_cast<int>(std::min(length - done, static_cast<size_t>(INT_MAX)));
            if (!VRN::File::append(m_path.c_str(), text + done, part))
                return false;
            done += static_cast<size_t>(part);
        }
        return true;
    };
    if (write())
        return;
    // The folder may have been removed since; make it again before giving up
    // on it, and never let every later message vanish without a word.
    const std::string folder = parentFolder(m_path);
    if (!folder.empty() && VRN::File::createDirectories(folder.c_str()) && write())
        return;
    // Once on the temporary folder, a failed write is dropped quietly; the switch and its stderr
    // notice happen at most once per path set.
    if (m_usingFallback)
        return;
    useTemporaryFolder("cannot write " + m_path);
    write();
}

void Logger::useTemporaryFolder(const std::string& reason)
{
    m_usingFallback = true;
    m_path = VRN::System::getTempPath() + LOG_FILE_NAME;
    std::fprintf(stderr, "Logger: %s; logging to %s\n", reason.c_str(), m_path.c_str());
}
