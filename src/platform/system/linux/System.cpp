/*
 * Linux clock, dates and folders. The data, global and project folders are kept in one
 * function-local Paths record and handed out as SymbolTable::fixed symbols, so callers get stable
 * addresses. The data folder is looked up once, on first use: the environment variable, then
 * beside the executable, then the source tree. Documents and temp folders are read from the
 * environment each time.
 */
#include "platform/system/System.h"

#include "platform/system/File.h"
#include "platform/text/SymbolTable.h"
#include "platform/Logger.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <pwd.h>
#include <sys/time.h>
#include <unistd.h>

namespace VRN {

namespace {

// Null means getTime uses gettimeofday.
System::TimeSource timeSource = nullptr;

// Backing texts of the fixed symbols. They are function-local so that the
// logger, built during static initialisation, can reach System safely, and
// they keep the texts alive whatever the symbol table does with them.
struct Paths {
    bool resourceFound = false;
    std::string resource;
    std::string global;
    std::string projectName;
    std::string projectResource;
    bool projectSet = false;
};

Paths& paths()
{
    static Paths p;
    return p;
}

// An empty path becomes "/".
std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string formatNow(const char* format)
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // strftime returns 0 when the text does not fit in 64 bytes, so the result is then empty.
    const size_t length = strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::string executableFolder()
{
    char buffer[PATH_MAX];
    // readlink does not add a terminating zero, so the length it returns bounds the text.
    // "/opt/game/bin/varnel" gives "/opt/game/bin/". When readlink fails, the folder is empty and
    // the caller's "data/" is relative to the working directory.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    std::string exe(buffer, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace

double System::getTime()
{
    if (timeSource)
        return timeSource();
    timeval tv;
    gettimeofday(&tv, nullptr);
    // 12 s and 250000 µs give 12.25.
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

void System::setTimeSource(TimeSource source)
{
    timeSource = source;
}

std::string System::getDateString()
{
    return formatNow("%Y-%b-%d-%H%M%S");
}

std::string System::getTimeString()
{
    return formatNow("%H:%M:%S");
}

float System::systemVersion()
{
    return 10.6f;
}

std::string System::lastPathComponent(const char* path)
{
    return lastPathComponentString(path ? std::string(path) : std::string());
}

std::string System::lastPathComponentString(const std::string& path)
{
    // "a/b//" ends at 'b', so the result is "b". "///" has no such character and gives "/"; ""
    // gives "".
    const size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? std::string() : std::string("/");
    const size_t slash = path.rfind('/', end);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

void System::setProjectName(const char* name)
{
    Paths& p = paths();
    if (!name) {
        p.projectSet = false;
        p.projectName.clear();
        p.projectResource.clear();
        return;
    }
    p.projectSet = true;
    p.projectName = name;
    // Building this from resourcePath makes the first call look up the data folder.
    p.projectResource = std::string(resourcePath()) + name + "/";
}

std::string System::findResourcePath()
{
    const std::string configured = environment("VARNEL_DATA_DIR");
    if (!configured.empty()) {
        // The variable wins even when it names no folder; that case only logs a warning.
        if (!File::isDirectory(configured.c_str())) {
            VRN_LOG(Warning, "System: VARNEL_DATA_DIR names %s, which is not a folder", configured.c_str());
        }
        return withSlash(configured);
    }

    const std::string besideExecutable = executableFolder() + "data/";
    if (File::isDirectory(besideExecutable.c_str()))
        return besideExecutable;

#ifdef VARNEL_SOURCE_DATA_DIR
    const std::string sourceTree = VARNEL_SOURCE_DATA_DIR;
    if (File::isDirectory(sourceTree.c_str()))
        return withSlash(sourceTree);
#else
    const std::string sourceTree = "(none in this build)";
#endif

    VRN_LOG(Error, "System: no data folder found; looked at %s and %s; set VARNEL_DATA_DIR",
        besideExecutable.c_str(), sourceTree.c_str());
    // With no folder found, a path is still returned, so callers fail later when they open files
    // rather than getting null.
    return besideExecutable;
}

const char* System::resourcePath()
{
    Paths& p = paths();
    // The flag caches even a failed lookup, so its error is logged only once.
    if (!p.resourceFound) {
        p.resource = findResourcePath();
        p.resourceFound = true;
    }
    // fixed returns the same symbol for the same text, so repeated calls hand back one address.
    return SymbolTable::fixed(p.resource.c_str());
}

const char* System::globalResourcePath()
{
    Paths& p = paths();
    // Rebuilt on every call; after the first call, fixed finds the existing symbol.
    p.global = std::string(resourcePath()) + "global/";
    return SymbolTable::fixed(p.global.c_str());
}

const char* System::projectResourcePath()
{
    const Paths& p = paths();
    return p.projectSet ? SymbolTable::fixed(p.projectResource.c_str()) : nullptr;
}

const char* System::projectName()
{
    const Paths& p = paths();
    return p.projectSet ? SymbolTable::fixed(p.projectName.c_str()) : nullptr;
}

std::string System::getTempPath()
{
    const std::string configured = environment("TMPDIR");
    return withSlash(configured.empty() ? std::string("/tmp") : configured);
}

std::string System::getDocumentPath()
{
    // The order is XDG_DOCUMENTS_DIR, then $HOME, then the account's home from the password
    // database, then the temp folder when none is known.
    std::string folder = environment("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        std::string home = environment("HOME");
        if (home.empty()) {
            const passwd* account = getpwuid(getuid());
            if (account && account->pw_dir)
                home = account->pw_dir;
        }
        folder = home.empty() ? std::string() : withSlash(home) + "Documents";
    }
    if (folder.empty())
        return getTempPath();
    // A fresh account has no Documents folder; the log must still be writable.
    File::createDirectories(folder.c_str());
    return withSlash(folder);
}

bool System::debuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 tests for the prefix. atoi reads the number after the 10 characters
        // of "TracerPid:"; a nonzero process id means something is tracing this process.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void System::debugBreak()
{
    if (debuggerAttached()) {
        std::raise(SIGTRAP);
        return;
    }
    VRN_LOG(Warning, "System::debugBreak: no debugger attached, continuing");
}

} // namespace VRN
