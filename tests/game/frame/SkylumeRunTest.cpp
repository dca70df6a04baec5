// Runs the real program in the test's display: it opens its window, runs
// frames and ends through the normal shut-down on SIGTERM, SIGINT or SIGHUP
// with status 0; a second signal during shut-down does not start it again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the game with a documents folder of its own; returns its pid.
// Without a display it runs with the null window; a data folder of its own
// when one is given.
pid_t startGame(const std::filesystem::path& documents, const char* argument, bool display = true,
                const char* dataDir = nullptr)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (!display)
            unsetenv("DISPLAY");
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        if (dataDir)
            setenv("VARNEL_DATA_DIR", dataDir, 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Mesa unloads its driver at exit, so blocks it keeps cannot be
        // attributed or suppressed by library name; the unit suites check the
        // engine's own memory.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const char* program = SKYLUME_EXECUTABLE;
        if (argument)
            execl(program, program, argument, static_cast<char*>(nullptr));
        else
            execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A window of the display has exactly that title (xdotool, which the level
// player needs too, reads the window names).
bool windowTitled(const std::string& title)
{
    const std::string command = "xdotool search --name '^" + title + "$' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[64];
    const bool found = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return found;
}

struct RunCase {
    const char* name;
    const char* argument;
    const char* logLine; // must appear in the log, or null
    int signal;
    int secondSignal; // sent right after the first, or 0
};

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SkylumeRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(SkylumeRun, QuitsOnASignalWithStatusZeroAndBanners)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (Xvfb -screen 0 1920x1080x24)";
    auto documents = std::filesystem::temp_directory_path() / ("skylume-run-" + std::to_string(getpid()) + GetParam().name);
    std::filesystem::remove_all(documents);

    pid_t pid = startGame(documents, GetParam().argument);
    ASSERT_GT(pid, 0);
    // Wait for the log's start banner: start-up has finished then.
    auto log = documents / "Varnel.log";
    for (int i = 0; i < 300 && readFile(log).find("RenderContext:") == std::string::npos; ++i)
        usleep(20 * 1000);
    usleep(300 * 1000); // a few frames
    // The player sees the game's name on its window (the engine holds none).
    EXPECT_TRUE(windowTitled("Skylume"));
    // The level named on the command line is entered by the first frame; a
    // sanitized build on a busy machine may take seconds to get there.
    for (int i = 0; GetParam().logLine && i < 500 && readFile(log).find(GetParam().logLine) == std::string::npos; ++i)
        usleep(20 * 1000);
    kill(pid, GetParam().signal);
    if (GetParam().secondSignal) {
        usleep(50 * 1000); // the frame has taken the first one: shut-down is under way
        kill(pid, GetParam().secondSignal);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string text = readFile(log);
    EXPECT_NE(text.find("--- Log begins on "), std::string::npos) << text;
    EXPECT_NE(text.find("--- Log ends on "), std::string::npos) << text;
    EXPECT_LT(text.find("--- Log begins on "), text.find("--- Log ends on "));
    EXPECT_EQ(countOf(text, "--- Log ends on "), 1u) << "one shut-down";
    if (GetParam().logLine) {
        EXPECT_NE(text.find(GetParam().logLine), std::string::npos) << text;
    }
    std::filesystem::remove_all(documents);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SkylumeRun, ::testing::Values(
    RunCase{"plain", nullptr, nullptr, SIGTERM, 0},
    RunCase{"levelOutOfRange", "level=99999", "no level with index 99999", SIGTERM, 0},
    RunCase{"tutorialLevel", "level=1", "entering level \"Campaign.sp_tut_pedestal\" (index 1)", SIGTERM, 0},
    RunCase{"kingLevel", "level=31", "entering level \"King.mp_summit\" (index 31)", SIGTERM, 0},
    RunCase{"lastGameLevel", "level=42", "entering level \"Campaign.sp_karst_flowStone\" (index 42)", SIGTERM, 0},
    RunCase{"interrupt", nullptr, nullptr, SIGINT, 0},
    RunCase{"terminalClosed", nullptr, nullptr, SIGHUP, 0},
    RunCase{"secondSignalDuringShutdown", nullptr, nullptr, SIGHUP, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// No display: the engine starts with the null window, runs frames of the
// start level and shuts down normally, saying once why nothing is shown.
TEST(SkylumeHeadless, RunsFramesWithTheNullWindowAndSaysSoOnce)
{
    auto documents = std::filesystem::temp_directory_path() / ("skylume-headless-" + std::to_string(getpid()));
    std::filesystem::remove_all(documents);
    pid_t pid = startGame(documents, nullptr, false);
    ASSERT_GT(pid, 0);
    auto log = documents / "Varnel.log";
    for (int i = 0; i < 300 && readFile(log).find("RenderContext:") == std::string::npos; ++i)
        usleep(20 * 1000);
    // The level loads after the window opens; frames follow at 60 a second.
    // A sanitized build on a busy machine may take seconds over the load.
    usleep(5000 * 1000);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = readFile(log);
    const std::string said = "RenderContext: no display (DISPLAY is not set); running with the null window";
    const size_t first = text.find(said);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << "said once: " << text;
    const std::string closes = "RenderContext: the null window closes after ";
    const size_t at = text.find(closes);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GE(std::atoi(text.c_str() + at + closes.size()), 2) << "frames ran";
    EXPECT_EQ(text.find("floats a vertex"), std::string::npos) << "materials keep their layouts: " << text;
    EXPECT_LT(text.find("--- Log begins on "), text.find("--- Log ends on "));
    std::filesystem::remove_all(documents);
}

// Every image of the data tree replaced by a broken file: the game still
// starts, runs and quits, and names each image once in its log.
TEST(SkylumeRunBrokenImages, EveryImageIsNamedOnceAndTheGameRunsOn)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (Xvfb -screen 0 1920x1080x24)";
    const auto root = std::filesystem::temp_directory_path() / ("skylume-broken-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    const auto data = root / "data";
    std::filesystem::create_directories(root);
    std::filesystem::copy(std::string(VARNEL_SOURCE_DIR) + "/data", data, std::filesystem::copy_options::recursive);
    // Every image is broken; the start level reads those its resource files
    // and its environments' name (the font names its page in its own file).
    const std::string startLevelResources = readFile(data / "global/levels/resources.xml")
        + readFile(data / "global/fonts/defaultFont.xml") + readFile(data / "Skylume/project.resources.xml")
        + readFile(data / "Skylume/environments/environment.resources.xml")
        + readFile(data / "Skylume/environments/menu.resources.xml")
        + readFile(data / "Skylume/environments/env.tutorial.resources.xml")
        + readFile(data / "Skylume/levels/gameIntro.resources.xml");
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (entry.path().extension() != ".png")
            continue;
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "not a PNG at all\n";
        const std::string name = std::filesystem::canonical(entry.path()).filename().string();
        if (startLevelResources.find(name) != std::string::npos)
            images.push_back(name);
    }
    ASSERT_FALSE(images.empty());

    const auto documents = root / "documents";
    pid_t pid = startGame(documents, nullptr, true, (data.string() + "/").c_str());
    ASSERT_GT(pid, 0);
    const auto log = documents / "Varnel.log";
    for (int i = 0; i < 300 && readFile(log).find("RenderContext:") == std::string::npos; ++i)
        usleep(20 * 1000);
    // The level's images are read during its load: wait until each was named
    // (a sanitized build on a busy machine may take seconds), then a few frames.
    const auto allNamed = [&] {
        const std::string text = readFile(log);
        for (const std::string& image : images) {
            if (text.find("/" + image + "\": ") == std::string::npos)
                return false;
        }
        return true;
    };
    for (int i = 0; i < 1500 && !allNamed(); ++i)
        usleep(20 * 1000);
    usleep(300 * 1000);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = readFile(log);
    for (const std::string& image : images) {
        std::size_t count = 0;
        const std::string named = "/" + image + "\": ";
        for (std::size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << image << " in\n" << text;
    }
    std::filesystem::remove_all(root);
}

} // namespace
