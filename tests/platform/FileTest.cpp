/*
 * Exercises File's load, loadFrom, save, append and createDirectories against real files in a
 * fresh temporary folder. Each test writes its input with the support helpers, calls File, and
 * then checks both the return value and what ends up on disk or in the output buffer. The load
 * tests fix the buffer contract: one zero byte is added after the content, and on failure the
 * outputs are reset to null and zero. The write tests show that an empty, negative or null block
 * is refused before any file is created or changed.
 */
#include "platform/system/File.h"

#include "platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using VarnelTest::readFile;
using VarnelTest::TempFolder;
using VarnelTest::writeFile;
using VRN::File;

namespace {

// Each test gets its own TempFolder, and path names a file inside it that exists only once a test
// writes it.
class FileTest : public ::testing::Test {
protected:
    TempFolder folder;
    // This member is declared after folder because its initializer uses folder, and members are
    // built in declaration order.
    std::string path = folder / "file.bin";
};

TEST_F(FileTest, LoadOfAnEmptyFileGivesAZeroTerminatedBuffer)
{
    writeFile(path, "");
    char* data = nullptr;
    // Starting from -1 shows that load sets the size to 0 itself instead of leaving it untouched.
    int size = -1;
    ASSERT_TRUE(File::load(path.c_str(), data, size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data[0], '\0');
    delete[] data;
}

TEST_F(FileTest, LoadKeepsEveryByteAndAddsAZero)
{
    // The explicit length of 5 keeps the embedded zero byte, so the test shows load reads past it
    // instead of stopping there.
    const std::string content("a\0b\nc", 5);
    writeFile(path, content);
    // This uses the unique_ptr overload of load, so no delete[] is needed.
    std::unique_ptr<char[]> data;
    int size = 0;
    ASSERT_TRUE(File::load(path.c_str(), data, size));
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::string(data.get(), 5), content);
    EXPECT_EQ(data[5], '\0');
}

TEST_F(FileTest, LoadFailureClearsTheOutputs)
{
    // The cases are a path that does not exist and a path that is a directory, and both must fail.
    const std::string cases[] = {folder / "missing", folder.path()};
    for (const std::string& bad : cases) {
        // Non-null output values show that a failed load clears the outputs instead of leaving
        // what was there.
        char* data = reinterpret_cast<char*>(this);
        int size = 7;
        EXPECT_FALSE(File::load(bad.c_str(), data, size)) << bad;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileTest, LoadFromReadsThePartAfterTheOffset)
{
    writeFile(path, "0123456789");
    struct Case {
        int offset;
        bool ok;
        const char* part;
    };
    // An offset equal to the length (10) gives an empty, zero-terminated result, while one past
    // the end (11) or a negative offset fails.
    const Case cases[] = {{0, true, "0123456789"}, {4, true, "456789"}, {10, true, ""}, {11, false, ""}, {-1, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        char* data = nullptr;
        int size = -1;
        EXPECT_EQ(File::loadFrom(path.c_str(), c.offset, data, size), c.ok);
        if (c.ok) {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(size, static_cast<int>(std::strlen(c.part)));
            EXPECT_STREQ(data, c.part);
        } else {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
        }
        // On the failing cases data is null, and delete[] of a null pointer does nothing.
        delete[] data;
    }
}

TEST_F(FileTest, SaveTruncatesAndAppendExtends)
{
    EXPECT_TRUE(File::append(path.c_str(), "abc", 3)); // created when absent
    EXPECT_TRUE(File::append(path.c_str(), "de", 2));
    EXPECT_EQ(readFile(path), "abcde");
    EXPECT_TRUE(File::save(path.c_str(), "xy", 2));
    EXPECT_EQ(readFile(path), "xy");
}

TEST_F(FileTest, WritesWithoutBytesFailAndLeaveTheFileUntouched)
{
    using Write = bool (*)(const char*, const char*, int);
    const std::pair<Write, const char*> writers[] = {{&File::save, "save"}, {&File::append, "append"}};
    // The blocks are a zero size, a negative size, and null data with a positive size.
    const std::pair<const char*, int> blocks[] = {{"abc", 0}, {"abc", -3}, {nullptr, 3}};
    for (const auto& [write, name] : writers) {
        for (const auto& [data, size] : blocks) {
            SCOPED_TRACE(testing::Message() << name << " size " << size);
            writeFile(path, "kept");
            EXPECT_FALSE(write(path.c_str(), data, size));
            EXPECT_EQ(readFile(path), "kept");
            // A refused write to a path that does not exist yet must not create the file.
            EXPECT_FALSE(write((folder / "new").c_str(), data, size));
            EXPECT_FALSE(File::exists((folder / "new").c_str()));
        }
    }
}

TEST_F(FileTest, WriteIntoAMissingFolderFails)
{
    // Neither writer creates missing parent folders; that is what createDirectories is for.
    EXPECT_FALSE(File::save((folder / "no/such/file").c_str(), "x", 1));
    EXPECT_FALSE(File::append((folder / "no/such/file").c_str(), "x", 1));
}

TEST_F(FileTest, CreateDirectoriesMakesEveryLevel)
{
    EXPECT_TRUE(File::createDirectories((folder / "a/b/c").c_str()));
    EXPECT_TRUE(File::isDirectory((folder / "a/b/c").c_str()));
    // A trailing slash on a tree that already exists still counts as success.
    EXPECT_TRUE(File::createDirectories((folder / "a/b/c/").c_str())); // already there

    writeFile(path, "x");
    // A regular file in the way, either as one of the levels or as the target itself, makes the
    // call fail.
    EXPECT_FALSE(File::createDirectories((path + "/sub").c_str()));
    EXPECT_FALSE(File::createDirectories(path.c_str()));
}

} // namespace
