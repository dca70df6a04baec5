#pragma once
// Clock, date texts and the program's folders. Folder texts always end in "/".
#include <string>

namespace VRN {

class System {
public:
    using TimeSource = double (*)();

    // Wall-clock seconds with microsecond resolution; every engine clock uses it.
    static double getTime();
    // Replaces the wall clock (tests drive the frame with it); null restores it.
    static void setTimeSource(TimeSource source);

    // Local date and time as "%Y-%b-%d-%H%M%S" and "%H:%M:%S".
    static std::string getDateString();
    static std::string getTimeString();

    // There is no OS version to consult on Linux; a constant kept for callers.
    static float systemVersion();

    // The last component of a '/'-separated path; trailing slashes ignored.
    static std::string lastPathComponent(const char* path);
    static std::string lastPathComponentString(const std::string& path);

    // Sets the project's name and data folder; null clears both.
    static void setProjectName(const char* name);
    // The data folder, found on first use and cached (ends in "data/" unless
    // VARNEL_DATA_DIR names another folder).
    static const char* resourcePath();
    // Looks the data folder up again, uncached: $VARNEL_DATA_DIR, then
    // "data/" beside the executable, then the source tree's "data/".
    static std::string findResourcePath();
    static const char* globalResourcePath();
    // Null until setProjectName.
    static const char* projectResourcePath();
    static const char* projectName();

    // $TMPDIR, else "/tmp/".
    static std::string getTempPath();
    // $XDG_DOCUMENTS_DIR, else $HOME/Documents; created when missing.
    static std::string getDocumentPath();

    // Stops in an attached debugger; without one it only logs, since SIGTRAP
    // would kill the process.
    static void debugBreak();
    static bool debuggerAttached();
};

} // namespace VRN
