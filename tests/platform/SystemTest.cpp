/*
 * Tests the System helpers for paths, project names, text, the clock and debug breaks. Each path
 * test sets its environment through ScopedEnv, which puts back the earlier value when it goes out
 * of scope. Each path test also works under a fresh TempFolder, which is removed with its contents
 * afterwards, so folders that System creates don't outlive the test. The project name is
 * process-wide state, so SystemProject clears it before and after each test. Log messages are
 * checked through LogCapture.
 */
#include "platform/system/System.h"

#include "platform/system/File.h"
#include "platform/PlatformTestSupport.h"

#include <gtest/gtest.h>


using VarnelTest::LogCapture;
using VarnelTest::ScopedEnv;
using VarnelTest::TempFolder;
using VRN::System;

namespace {

// Every TEST_F on this fixture gets a new scratch folder, so a Documents folder created by one
// case never makes a later test pass by accident.
class SystemPaths : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(SystemPaths, DocumentPathFromEnvironmentIsCreatedAndEndsWithSlash)
{
    struct Case {
        const char* xdg;   // relative to the scratch folder; null: unset
        const char* home;  // likewise
        const char* expected;
    };
    const Case cases[] = {
        {"docs", "home", "docs/"},
        {"nested/docs/", "home", "nested/docs/"},
        {"", "home", "home/Documents/"}, // empty counts as unset
        {nullptr, "home2/", "home2/Documents/"},
    };
    // Both ScopedEnv objects live in the loop body, so the variables are restored at the end of
    // each case before the next case sets them again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // An empty xdg entry is not joined to the folder, so the variable is set but blank; a null
        // entry unsets it. Both must fall back to HOME.
        const std::string xdgPath = c.xdg && *c.xdg ? folder / c.xdg : std::string();
        ScopedEnv xdg("XDG_DOCUMENTS_DIR", c.xdg ? xdgPath.c_str() : nullptr);
        // HOME always points into the scratch folder, so the Documents fallback never touches the
        // real home folder.
        ScopedEnv home("HOME", (folder / c.home).c_str());

        const std::string path = System::getDocumentPath();
        EXPECT_EQ(path, folder / c.expected);
        // None of the expected folders exists beforehand, so this shows getDocumentPath created
        // it, including the nested one.
        EXPECT_TRUE(VRN::File::isDirectory(path.c_str()));
    }
}

TEST_F(SystemPaths, TempPathFromEnvironmentEndsWithSlash)
{
    // The string is held by name so that the pointer stored in cases stays valid through the loop.
    // The folder "t" is never created, yet the result is still expected to be that path with a
    // slash added.
    const std::string custom = folder / "t";
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, "/tmp/"},
        {"", "/tmp/"},
        {custom.c_str(), custom + "/"},
        {"/var/tmp/", "/var/tmp/"},
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv tmpdir("TMPDIR", value);
        EXPECT_EQ(System::getTempPath(), expected);
    }
}

TEST_F(SystemPaths, DataFolderFromVariableOrSourceTree)
{
    {
        // The folder exists and is named without a trailing slash; the result gains one.
        ScopedEnv data("VARNEL_DATA_DIR", folder.path().c_str());
        EXPECT_EQ(System::findResourcePath(), folder.path() + "/");
    }
    {
        // No data/ beside the test executable: the source tree's folder.
        ScopedEnv data("VARNEL_DATA_DIR", nullptr);
        // VARNEL_SOURCE_DIR is a build definition; this expectation holds only while no data
        // folder sits beside the test executable.
        EXPECT_EQ(System::findResourcePath(), std::string(VARNEL_SOURCE_DIR) + "/data/");
    }
}

TEST_F(SystemPaths, DataVariableNamingNoFolderIsUsedButReported)
{
    // This path is never created.
    const std::string missing = folder / "nowhere/data";
    ScopedEnv data("VARNEL_DATA_DIR", missing.c_str());
    LogCapture capture;
    // The path is still returned, with the slash added; only the warning tells that the path is
    // not a folder. The message must match this text exactly.
    EXPECT_EQ(System::findResourcePath(), missing + "/");
    EXPECT_NE(capture.text().find("System: VARNEL_DATA_DIR names " + missing + ", which is not a folder"),
              std::string::npos)
        << capture.text();
}

class SystemProject : public ::testing::Test {
protected:
    void SetUp() override { System::setProjectName(nullptr); }
    void TearDown() override { System::setProjectName(nullptr); }
};

TEST_F(SystemProject, ProjectPathsFollowTheLastName)
{
    // With no project name, both project queries give null rather than an empty string.
    EXPECT_EQ(System::projectResourcePath(), nullptr);
    EXPECT_EQ(System::projectName(), nullptr);

    const std::string data = System::resourcePath();
    // Guards the substr below, which would throw on a path shorter than five characters.
    ASSERT_GE(data.size(), 5u);
    EXPECT_EQ(data.substr(data.size() - 5), "data/");

    System::setProjectName("First");
    // The second name replaces the first, so the project path is the resource path with "Skylume/"
    // appended.
    System::setProjectName("Skylume");
    ASSERT_NE(System::projectName(), nullptr);
    ASSERT_NE(System::projectResourcePath(), nullptr);
    EXPECT_STREQ(System::projectName(), "Skylume");
    EXPECT_EQ(std::string(System::projectResourcePath()), data + "Skylume/");
}

TEST_F(SystemProject, GlobalResourcePathIsTheSameSymbolEachTime)
{
    const char* first = System::globalResourcePath();
    const char* second = System::globalResourcePath();
    // The two pointers compare equal, so each call hands back the same buffer rather than a fresh
    // string.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(second), std::string(System::resourcePath()) + "global/");
}

TEST(SystemText, LastPathComponent)
{
    // Trailing slashes are dropped ("/a/b/" gives "b", "a//" gives "a"), the root stays "/", and
    // both empty and null give "".
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c.xml", "c.xml"}, {"c.xml", "c.xml"}, {"/a/b/", "b"},
        {"/", "/"}, {"", ""}, {"a//", "a"}, {nullptr, ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(System::lastPathComponent(path), expected) << (path ? path : "(null)");
        // Only non-null inputs are checked through the string form.
        if (path) {
            EXPECT_EQ(System::lastPathComponentString(path), expected);
        }
    }
}

TEST(SystemText, DateAndTimeStrings)
{
    // %b is three letters in the C locale the tests run in.
    EXPECT_TRUE(VarnelTest::matchesShape(System::getDateString(), "9999-AAA-99-999999")) << System::getDateString();
    EXPECT_TRUE(VarnelTest::matchesShape(System::getTimeString(), "99:99:99")) << System::getTimeString();
}

double fixedClock() { return 42.5; }

TEST(SystemClock, TimeSourceReplacesAndRestoresTheWallClock)
{
    System::setTimeSource(&fixedClock);
    EXPECT_EQ(System::getTime(), 42.5);
    System::setTimeSource(nullptr);
    // A fixed source would fail this bound, so passing it shows that a null source brings back the
    // real clock.
    EXPECT_GT(System::getTime(), 1.5e9); // seconds since 1970
}

TEST(SystemDebug, DebugBreakWithoutDebuggerLogsAndReturns)
{
    // Under a debugger the break would stop there instead of logging and returning.
    if (System::debuggerAttached())
        GTEST_SKIP() << "running under a debugger";
    LogCapture capture;
    System::debugBreak();
    // Only the word debugBreak is required somewhere in the captured log.
    EXPECT_NE(capture.text().find("debugBreak"), std::string::npos);
}

} // namespace
