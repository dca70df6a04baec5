/*
 * Tests Logger on three levels: the log file itself, the lines it formats, and the global logger
 * behind the VRN_LOG macros. The file tests cover start and stop banners, the size limit, folder
 * creation and the fallback folders. They point the logger at a TempFolder and choose folders
 * through TMPDIR and XDG_DOCUMENTS_DIR, set with ScopedEnv. The line tests attach a LogCapture so
 * the appended text can be compared byte for byte without touching the file. Header dates depend
 * on the clock, so they are either matched by shape or replaced with a placeholder before
 * comparing.
 */
#include "platform/Logger.h"

#include "platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

using VarnelTest::LogCapture;
using VarnelTest::readFile;
using VarnelTest::ScopedEnv;
using VarnelTest::TempFolder;
using VarnelTest::writeFile;

namespace {

class LoggerFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::string logPath = folder / "Varnel.log";
};

// Both start and stop are called twice to show that repeated calls add no second banner, and the
// earlier content must survive in front of the new banners.
TEST_F(LoggerFile, StartAndStopAppendOneBannerEachAfterEarlierRuns)
{
    writeFile(logPath, "earlier run\n");
    {
        Logger log(logPath);
        log.start(false);
        log.start(false);
        log.logFormat("message %d", 1);
        log.stop();
        log.stop();
    } // the destructor must not add a second end banner

    const std::string content = readFile(logPath);
    // The date is compared by shape, not by value, because it comes from the clock; the shape
    // follows asctime's fixed-width layout.
    const std::string date = "AAA AAA _9 99:99:99 9999"; // asctime's form
    const std::string lines[] = {"earlier run", "--- Log begins on " + date + " ---", "message 1",
        "--- Log ends on " + date + " ---"};
    std::istringstream in(content);
    std::string line;
    for (const std::string& shape : lines) {
        ASSERT_TRUE(std::getline(in, line)) << content;
        EXPECT_TRUE(VarnelTest::matchesShape(line, shape)) << line;
    }
    // Exactly four lines are expected, so nothing may follow the end banner.
    EXPECT_FALSE(std::getline(in, line)) << content;
    EXPECT_EQ(content.back(), '\n');
}

TEST_F(LoggerFile, StopWithoutStartWritesNothing)
{
    {
        Logger log(logPath);
        log.stop();
    }
    // Calling stop on a logger that was never started must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(logPath));
}

TEST_F(LoggerFile, DestructorEndsAStartedLog)
{
    {
        Logger log(logPath);
        log.start(false);
    }
    // If no stop is called, destruction writes the end banner itself.
    EXPECT_NE(readFile(logPath).find("--- Log ends on "), std::string::npos);
}

TEST_F(LoggerFile, SizeLimitDeletesOnlyAFileLargerThanTheLimit)
{
    struct Case {
        size_t existing;
        int32_t limit;
        bool deleted;
    };
    // The size check runs on the next write: a file strictly larger than the limit is removed
    // first. For example, 150 bytes with a limit of 100 leaves only "new message\n", while exactly
    // 100 bytes is kept and appended to.
    const Case cases[] = {
        {150, 100, true},
        {100, 100, false}, // at the limit, not above it
        {150, -1, false},  // negative: no limit
        {1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.existing << " bytes, limit " << c.limit);
        // Each case rewrites the same path, so no case depends on what an earlier case left
        // behind.
        const std::string old(c.existing, 'x');
        writeFile(logPath, old);
        Logger log(logPath);
        log.setSizeLimit(c.limit);
        log.logFormat("new message");
        EXPECT_EQ(readFile(logPath), (c.deleted ? std::string() : old) + "new message\n");
    }
}

TEST_F(LoggerFile, MissingFolderOfTheLogIsCreatedOnWrite)
{
    // None of the folders on this path exist; the first write must create all of them.
    Logger log(folder / "gone/deeper/Varnel.log");
    log.logFormat("still logged");
    EXPECT_EQ(readFile(folder / "gone/deeper/Varnel.log"), "still logged\n");
}

TEST_F(LoggerFile, UnwritableLogPathFallsBackToTheTemporaryFolderAndSaysSoOnce)
{
    // A plain file stands where a folder should be, so the requested log path can never be
    // created.
    writeFile(folder / "plainfile", "not a folder");
    std::filesystem::create_directory(folder / "tmp");
    ScopedEnv tmpdir("TMPDIR", (folder / "tmp").c_str());

    Logger log(folder / "plainfile/Varnel.log");
    testing::internal::CaptureStderr();
    log.logFormat("first");
    log.logFormat("second");
    const std::string errors = testing::internal::GetCapturedStderr();

    const std::string fallback = folder / "tmp/Varnel.log";
    EXPECT_EQ(log.path(), fallback);
    EXPECT_EQ(readFile(fallback), "first\nsecond\n");
    EXPECT_NE(errors.find("logging to " + fallback), std::string::npos) << errors;
    // Two writes produce one line on stderr, so the fallback is reported only once, and log.path()
    // shows the switch is kept for later writes.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

class LoggerDocuments : public LoggerFile {
protected:
    // Every test in this fixture starts with TMPDIR set to nullptr through ScopedEnv, so only the
    // test's own settings decide the fallback.
    ScopedEnv tmpdir{"TMPDIR", nullptr};
};

TEST_F(LoggerDocuments, MissingDocumentsFolderIsCreated)
{
    const std::string documents = folder / "home/Documents";
    ScopedEnv xdg("XDG_DOCUMENTS_DIR", documents.c_str());

    testing::internal::CaptureStdout();
    // The default constructor takes the folder from XDG_DOCUMENTS_DIR, creates it if it is
    // missing, and prints the chosen path on standard output.
    Logger log;
    const std::string announced = testing::internal::GetCapturedStdout();

    // The path is built with a doubled separator, which the file system treats as one; that is why
    // the read below through documents + "/Varnel.log" finds the same file.
    EXPECT_EQ(log.path(), documents + "//Varnel.log");
    EXPECT_EQ(announced, "Logging to " + log.path() + "\n\n");
    log.logFormat("hello");
    EXPECT_EQ(readFile(documents + "/Varnel.log"), "hello\n");
}

TEST_F(LoggerDocuments, DocumentsFolderThatCannotBeMadeFallsBackToTemporaryFolder)
{
    writeFile(folder / "plainfile", "not a folder");
    std::filesystem::create_directory(folder / "tmp");
    ScopedEnv xdg("XDG_DOCUMENTS_DIR", (folder / "plainfile/Documents").c_str());
    ScopedEnv temp("TMPDIR", (folder / "tmp").c_str());

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Logger log;
    // Standard output is read only to end its capture; what was printed is not checked here.
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(log.path(), folder / "tmp/Varnel.log");
    EXPECT_NE(errors.find(log.path()), std::string::npos) << errors;
    log.logFormat("kept");
    EXPECT_EQ(readFile(log.path()), "kept\n");
}

// Entry points that never touch the file: a sink captures what they append.
class LoggerLines : public ::testing::Test {
protected:
    TempFolder folder;
    // The path is never written, because the capture below takes over what the logger appends.
    Logger log{folder / "unused.log"};
    // This is declared after log, so the logger already exists when the capture attaches to it.
    LogCapture capture{log};

    // Header with the date field (which depends on the clock) removed.
    static std::string withoutDate(const std::string& text)
    {
        // The date field varies with the clock, so it is found by shape and replaced with a fixed
        // marker, which lets headers be compared exactly.
        return VarnelTest::replaceShape(text, "99/99 99:99 ", "<date>");
    }
};

TEST_F(LoggerLines, HeaderTakesTheBaseNameAfterEitherSeparator)
{
    struct Case {
        const char* file;
        int line;
        Logger::LogFlags flags;
        const char* expected;
    };
    // A header is a two-character tag, then the base name right-aligned in 15 columns, then the
    // line in brackets zero-padded to at least four digits, then the date. For example, Nodes.cpp
    // has 9 characters and gets 6 spaces after "I ". A 25-character name overflows the field and
    // is not cut.
    const Case cases[] = {
        {"src\\core\\Nodes.cpp", 7, Logger::LOG_INFO, "I       Nodes.cpp[0007]<date>"},
        {"/work/main/src/core/Nodes.cpp", 7, Logger::LOG_INFO, "I       Nodes.cpp[0007]<date>"},
        {"C:\\src/mixed\\Nodes.cpp", 12345, Logger::LOG_ERROR, "E       Nodes.cpp[12345]<date>"},
        {"Nodes.cpp", 0, Logger::LOG_ALL, "A       Nodes.cpp[0000]<date>"},
        {"", 1, Logger::LOG_FATAL, "!                [0001]<date>"},
        {"ALongerSourceFileName.cpp", 42, static_cast<Logger::LogFlags>(3), "  ALongerSourceFileName.cpp[0042]<date>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.sourceFile = c.file;
        log.sourceLine = c.line;
        EXPECT_EQ(withoutDate(log.headerString(c.flags)), c.expected);
    }
}

TEST_F(LoggerLines, TagsOfEveryFlag)
{
    // The tag depends on the flag value; values without a tag of their own, such as 8 and 0 here
    // (and 3 above), get two spaces.
    const std::pair<int32_t, const char*> tags[] = {
        {-1, "A "}, {1, "> "}, {2, "< "}, {4, "F "}, {16, "D "}, {18, "I "},
        {20, "W "}, {24, "E "}, {32, "! "}, {8, "  "}, {0, "  "},
    };
    for (const auto& [flags, tag] : tags)
        EXPECT_EQ(log.headerString(static_cast<Logger::LogFlags>(flags)).substr(0, 2), tag) << flags;
}

TEST_F(LoggerLines, DataContainingPercentIsWrittenLiterally)
{
    // The text contains conversion specifiers, including %n, which must come out as plain
    // characters when passed as data.
    const char* data = "100% of %s and %n, %d%%";
    log.logText(data);
    log.logRaw(data);
    log.logFormat("%s", data);
    // logText and logFormat end their output with a newline, while logRaw appends the bytes
    // exactly as given.
    EXPECT_EQ(capture.text(), std::string(data) + "\n" + data + data + "\n");
}

TEST_F(LoggerLines, LogFormatWritesMessagesOfEveryLengthWhole)
{
    // Short messages are formatted on the stack, longer ones in a buffer of
    // their own: the lengths around the stack line's end come out whole.
    for (const std::size_t length : {0u, 1u, 1021u, 1022u, 1023u, 1024u, 5000u}) {
        SCOPED_TRACE(length);
        capture.clear();
        const std::string text(length, 'x');
        log.logFormat("%s", text.c_str());
        EXPECT_EQ(capture.text(), text + "\n");
    }
}

TEST_F(LoggerLines, LogFormatIgnoresFlagsAndStartedStateAndHasNoHeader)
{
    // With every flag disabled, logFormat still writes, and it adds no header even though a source
    // file is set.
    log.setEnabledFlags(0);
    log.sourceFile = "Somewhere.cpp";
    log.logFormat("value %d, %s", 3, "three");
    EXPECT_EQ(capture.text(), "value 3, three\n");
}

TEST_F(LoggerLines, IndentDrawsTheTreeAndUndentStopsAtZero)
{
    log.sourceFile = "Tree.cpp";
    log.indent("root\n", Logger::LOG_DEBUG);
    log.indent("child\n", Logger::LOG_DEBUG);
    // Each indent writes at the current depth and then adds 4, so two indents reach 8. Each undent
    // takes 4 off before writing and stops at zero, which is why "child done" lines up under
    // "child" and "extra" stays at column zero.
    EXPECT_EQ(log.indentDepth(), 8);
    log.undent("child done\n", Logger::LOG_DEBUG);
    log.undent("root done\n", Logger::LOG_DEBUG);
    log.undent("extra\n", Logger::LOG_DEBUG);
    EXPECT_EQ(log.indentDepth(), 0);

    EXPECT_EQ(withoutDate(capture.text()),
        "D        Tree.cpp[0000]<date>+-  root\n"
        "D        Tree.cpp[0000]<date>|   +-  child\n"
        "D        Tree.cpp[0000]<date>|   +-  child done\n"
        "D        Tree.cpp[0000]<date>+-  root done\n"
        "D        Tree.cpp[0000]<date>+-  extra\n");
}

TEST_F(LoggerLines, ExtendedDrawingUsesBoxCharacters)
{
    // The tree has the same layout with the byte values shown in place of the plain characters.
    // Because these messages have no newline, each header follows straight after the previous
    // message.
    log.setExtendedDrawing(true);
    log.indent("a", Logger::LOG_DEBUG);
    log.indent("b", Logger::LOG_DEBUG);
    log.undent("c", Logger::LOG_DEBUG);
    EXPECT_EQ(withoutDate(capture.text()),
        "D                [0000]<date>\xDA\xC4\xC4" "a"
        "D                [0000]<date>\xB3   \xDA\xC4\xC4" "b"
        "D                [0000]<date>\xB3   \xC0\xC4\xC4" "c");
}

TEST_F(LoggerLines, FlagGatedEntryPointsWriteOnlyWhenAFlagBitIsEnabled)
{
    struct Case {
        uint32_t enabled;
        Logger::LogFlags flags;
        bool written;
    };
    // Output appears only when the enabled mask and the flags share a bit; a mask of 0 blocks even
    // LOG_ALL.
    const Case cases[] = {
        {0xFFFFFFFFu, Logger::LOG_ENTER, true},
        {Logger::LOG_ERROR, Logger::LOG_DEBUG, true}, // 24 and 16 share bit 16
        {Logger::LOG_ERROR, Logger::LOG_ENTER, false},
        {0, Logger::LOG_ALL, false},
    };
    const char byte = 'x';
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " / " << c.flags);
        capture.clear();
        log.setEnabledFlags(c.enabled);
        log.indent("i", c.flags);
        log.undent("u", c.flags);
        log.logTex("t", c.flags);
        log.logHex(&byte, 1, c.flags);
        EXPECT_EQ(capture.text().empty(), !c.written);
        // The depth is back to 0 after each indent and undent pair, whether or not the pair was
        // written.
        EXPECT_EQ(log.indentDepth(), 0);
    }
}

TEST_F(LoggerLines, LogHexLaysOutDigitsAndPrintableBytes)
{
    const char bytes[] = {0x41, 0x00, static_cast<char>(0xFF)};
    log.logHex(bytes, 3, Logger::LOG_INFO);

    // One hex line covers 20 bytes. Each byte takes three columns ("41 ") for 60 in all, followed
    // by 20 columns of characters, giving 80. Missing bytes show as "--" and ".", and bytes that
    // are not printable, such as 0x00 and 0xFF, show as ".".
    std::string expected = "41 00 FF ";
    for (int i = 0; i < 17; ++i)
        expected += "-- ";
    expected += "A" + std::string(19, '.');
    ASSERT_EQ(expected.size(), 80u);
    ASSERT_GE(capture.text().size(), 80u);
    EXPECT_EQ(capture.text().substr(capture.text().size() - 80), expected);
    EXPECT_EQ(withoutDate(capture.text().substr(0, capture.text().size() - 80)), "I                [0000]<date>");
}

TEST_F(LoggerLines, LogHexWritesOneLinePerTwentyBytesAndIgnoresNull)
{
    std::string bytes;
    // These are 25 printable bytes starting at the space character, enough for one full line of 20
    // and a second line of 5.
    for (char c = ' '; c < ' ' + 25; ++c)
        bytes += c;
    std::vector<std::string> appended;
    // This sink keeps each append as a separate entry, so the count shows that each hex line is
    // appended once.
    log.setSink([&](const char* text, size_t length) { appended.emplace_back(text, length); });
    log.logHex(bytes.data(), static_cast<unsigned>(bytes.size()), Logger::LOG_DEBUG);
    // A null pointer appends nothing, even with a non-zero length.
    log.logHex(nullptr, 4, Logger::LOG_DEBUG);

    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[0].substr(appended[0].size() - 20), bytes.substr(0, 20));
    // The second line starts at byte 20, and ' ' + 20 is '4', whose code is 0x34.
    EXPECT_EQ(appended[1].substr(appended[1].size() - 80, 15), "34 35 36 37 38 ");
    EXPECT_EQ(appended[1].substr(appended[1].size() - 20), "45678" + std::string(15, '.'));
}

TEST(LoggerGlobal, LogMacroRecordsOriginAndSeverityAndWritesThePlainLine)
{
    // The global logger may already hold warnings from other tests, so the count is taken before
    // the call and compared afterwards.
    const uint32_t warnings = logger.count(Logger::Warning);
    std::string written;
    Logger::Severity seen = Logger::Info;
    // setSink returns the sink it replaces, which is put back right after the macro runs.
    Logger::Sink previous = logger.setSink([&](const char* text, size_t length) {
        seen = logger.severity;
        written.assign(text, length);
    });
    // This value is the line number of the macro call on the next line.
    const int line = __LINE__ + 1;
    VRN_LOG(Warning, "from %s", "the macro");
    logger.setSink(std::move(previous));
    EXPECT_EQ(written, "from the macro\n") << "the file line carries no severity";
    EXPECT_EQ(seen, Logger::Warning);
    EXPECT_EQ(logger.severity, Logger::Info) << "only while the message is written";
    EXPECT_EQ(logger.count(Logger::Warning), warnings + 1);
    EXPECT_NE(logger.sourceFile.find("LoggerTest.cpp"), std::string::npos);
    EXPECT_EQ(logger.sourceLine, line);
    // The global logger is shared with other tests, so the source file and line recorded by the
    // macro are reset here.
    logger.sourceFile.clear();
    logger.sourceLine = 0;
}

// Each call site of VRN_LOG_ONCE speaks once; with a key, once per key, and
// again after the key is forgotten.
void warnOnce(int value) { VRN_LOG_ONCE(Warning, "once %d", value); }

// The key is an address, so each distinct pointer gets its own single message.
void warnOncePer(const void* key, int value) { VRN_LOG_ONCE_PER(key, Warning, "per key %d", value); }

TEST(LoggerGlobal, LogOnceSpeaksOncePerCallSiteAndKey)
{
    LogCapture capture;
    for (int i = 0; i < 3; ++i)
        warnOnce(i);
    EXPECT_EQ(capture.text(), "once 0\n");

    capture.clear();
    int a = 0;
    int b = 0;
    warnOncePer(&a, 1);
    warnOncePer(&b, 2);
    warnOncePer(&a, 3);
    EXPECT_EQ(capture.text(), "per key 1\nper key 2\n");

    // LogOnce answers true only the first time it sees a key, and answers true again after forget.
    LogOnce once;
    EXPECT_TRUE(once.first(7u));
    EXPECT_FALSE(once.first(7u));
    once.forget(7u);
    EXPECT_TRUE(once.first(7u));
}

TEST(LoggerGlobal, PrintGoesToStandardOutputNotTheFile)
{
    // This capture of the file side must stay empty, which shows that print does not go through
    // the file sink.
    LogCapture file;
    std::string printed;
    // print writes through its own print sink, which is swapped and then restored in the same way
    // as the file sink.
    Logger::Sink previous = logger.setPrintSink([&](const char* text, size_t length) { printed.append(text, length); });
    logger.print("registered type %d (%s)", 3, "Node");
    logger.setPrintSink(std::move(previous));
    EXPECT_EQ(printed, "registered type 3 (Node)\n");
    EXPECT_EQ(file.text(), "");
}

} // namespace
