// Bad level data, as a modder's small edit to a copy of the sample data
// would make it, run in the real program: each case of
// tests/fixtures/badlevels/<case>/ replaces the files of the level
// "playground" (group "Test", level=43) with its own "playground.objects.xml"
// (and "playground.config.xml" or "playground.resources.xml" when it has
// them; a "test.templates.xml" replaces the templates of the level's
// environment, "test", for a case that needs templates of its own). A case
// may also bring a folder "data/" whose files replace or join those of the
// sample data at the same place (a project's template file, an arena's
// objects), and a file "level.txt" holding the index of the level to start
// in place of the playground's. The game must keep running until its log
// holds each line of the case's "expect.txt", then end on SIGTERM within
// about a second through the normal shut-down: status 0 and the closing
// banner. It runs without a display, with the null window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path casesFolder = fs::path(VARNEL_TEST_DATA_DIR) / "fixtures" / "badlevels";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(casesFolder, error)) {
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The sample data with the case's files in place of the playground's.
fs::path buildDataTree(const fs::path& root, const fs::path& caseFolder)
{
    const fs::path data = root / "data";
    fs::create_directories(data);
    const fs::path source = fs::path(VARNEL_SOURCE_DIR) / "data";
    fs::copy(source / "global", data / "global", fs::copy_options::recursive);
    fs::copy(source / "Skylume", data / "Skylume", fs::copy_options::recursive);
    for (const char* file : {"playground.objects.xml", "playground.config.xml", "playground.resources.xml"}) {
        if (fs::exists(caseFolder / file))
            fs::copy_file(caseFolder / file, data / "Skylume" / "levels" / file, fs::copy_options::overwrite_existing);
    }
    if (fs::exists(caseFolder / "test.templates.xml"))
        fs::copy_file(caseFolder / "test.templates.xml", data / "Skylume" / "environments" / "test.templates.xml",
                      fs::copy_options::overwrite_existing);
    if (fs::is_directory(caseFolder / "data"))
        fs::copy(caseFolder / "data", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return data;
}

// The level the case starts: its "level.txt", else the playground.
std::string levelArgument(const fs::path& caseFolder)
{
    std::istringstream text(readFile(caseFolder / "level.txt"));
    int index = 43;
    if (!(text >> index))
        index = 43;
    return "level=" + std::to_string(index);
}

pid_t startGame(const fs::path& data, const fs::path& documents, const std::string& level)
{
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        setenv("VARNEL_DATA_DIR", (data.string() + "/").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const char* program = SKYLUME_EXECUTABLE;
        execl(program, program, level.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the child until the deadline; true when it ended.
bool waitUntil(pid_t pid, int& status, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return true;
        usleep(10 * 1000);
    }
    return false;
}

class BadLevelData : public ::testing::TestWithParam<std::string> {};

TEST_P(BadLevelData, KeepsRunningLogsTheLineAndQuitsPromptly)
{
    const fs::path caseFolder = casesFolder / GetParam();
    // One line the log must hold per line of expect.txt.
    std::vector<std::string> expected;
    std::istringstream lines(readFile(caseFolder / "expect.txt"));
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of("\r") + 1);
        if (!line.empty())
            expected.push_back(line);
    }
    ASSERT_FALSE(expected.empty()) << "expect.txt names the log line";
    const auto allLogged = [&expected](const std::string& text) {
        return std::all_of(expected.begin(), expected.end(),
                           [&text](const std::string& line) { return text.find(line) != std::string::npos; });
    };

    const fs::path root = fs::temp_directory_path() / ("skylume-badlevel-" + std::to_string(getpid()) + "-" + GetParam());
    fs::remove_all(root);
    const fs::path data = buildDataTree(root, caseFolder);
    const fs::path documents = root / "documents";
    const fs::path log = documents / "Varnel.log";

    pid_t pid = startGame(data, documents, levelArgument(caseFolder));
    ASSERT_GT(pid, 0);
    // A sanitized build on a busy machine may take many seconds over the
    // load (some 0.5 s on an idle one; an arena takes longer than the
    // playground). The wait ends as soon as every line is there.
    int status = 0;
    bool ended = false;
    const auto logged = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < logged && !allLogged(readFile(log))) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        usleep(20 * 1000);
    }
    if (ended) {
        ADD_FAILURE() << "the game ended before the signal: "
                      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "status " + std::to_string(WEXITSTATUS(status)))
                      << "\n" << readFile(log);
        fs::remove_all(root);
        return;
    }
    const std::string text = readFile(log);
    for (const std::string& line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << "no line \"" << line << "\":\n" << text;
    usleep(200 * 1000); // a few frames more

    kill(pid, SIGTERM);
    const auto signalled = Clock::now();
    // About a second: the frame ends at the next check of the quit request,
    // however long its work (a sanitized build exits in some 50 ms).
    if (!waitUntil(pid, status, signalled + std::chrono::milliseconds(1500))) {
        ADD_FAILURE() << "no exit within 1.5 s of SIGTERM";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        fs::remove_all(root);
        return;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
    RecordProperty("exitMilliseconds", static_cast<int>(took.count()));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << readFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(log).find("--- Log ends on "), std::string::npos) << readFile(log);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLevelData, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) {
                             // Folder names may use dashes; test names take letters, digits and '_'.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The cases are found: a missing folder would pass with no case at all.
TEST(BadLevelDataCases, ThereAreCases) { EXPECT_FALSE(caseNames().empty()) << casesFolder; }

} // namespace
