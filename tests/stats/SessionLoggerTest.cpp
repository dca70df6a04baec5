/*
 * Checks that SessionLogger stores fixed-size little-endian records in a file inside a scratch
 * documents folder, which it finds through XDG_DOCUMENTS_DIR. Records passed to heat stay in a
 * buffer until something writes them out: a flush, a full buffer, a disconnect, or
 * update_connection dropping a connection that is no longer wanted. The tests also cover that
 * nothing is kept without a connection, that a failed append disconnects, and that file names are
 * refused when they could reach outside the folder.
 */
#include "stats/SessionLogger.h"

#include "platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using VRN::SessionLogger;
using VarnelTest::LogCapture;
using VarnelTest::readFile;
using VarnelTest::ScopedEnv;
using VarnelTest::TempFolder;

namespace {

// Gives each index its own values. value1 mirrors value0, so i = 1 gives 0xFFFE. z stays exact as
// a float, because 1e6 + i is far below 2^24, and that lets the round trip compare with EXPECT_EQ.
SessionLogger::LogData record(uint16_t i)
{
    SessionLogger::LogData data;
    data.value0 = i;
    data.value1 = static_cast<uint16_t>(0xFFFF - i);
    data.x = i * 0.5f;
    data.y = -1.0f * i;
    data.z = 1e6f + i;
    return data;
}

// Session files land in a scratch documents folder.
class SessionLoggerFiles : public ::testing::Test {
protected:
    // Member order matters. The folder exists before env points the variable at it, and session is
    // built last so it sees the variable. Destruction runs in reverse, so the logger goes first,
    // then the variable is restored, then the folder is removed.
    TempFolder documents;
    ScopedEnv env{"XDG_DOCUMENTS_DIR", documents.path().c_str()};
    SessionLogger session;
};

TEST_F(SessionLoggerFiles, NothingIsRecordedWithoutAConnection)
{
    // With no file connected, connect does not attach one, heat drops the record, and neither
    // flush nor shutdown creates a file.
    session.init();
    session.connect();
    session.heat(record(1), true);
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(session.bufferedRecords(), 0u);
    session.flush();
    session.shutdown();
    EXPECT_TRUE(std::filesystem::is_empty(documents.path()));
}

TEST_F(SessionLoggerFiles, RecordsRoundTripThroughTheFile)
{
    ASSERT_TRUE(session.connectToFile("session-1.bin"));
    // The path is the documents folder joined with the bare name.
    EXPECT_EQ(session.filePath(), documents / "session-1.bin");
    for (uint16_t i = 0; i < 3; ++i)
        session.heat(record(i), false);
    EXPECT_EQ(session.bufferedRecords(), 3u);
    // Nothing is written until a flush.
    EXPECT_FALSE(std::filesystem::exists(session.filePath()));
    session.flush();
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.bufferedRecords(), 0u);

    // An empty flush writes nothing and keeps the connection.
    session.flush();
    EXPECT_TRUE(session.isConnected());

    const std::string bytes = readFile(session.filePath());
    // Record 1 starts at byte 16, and one extra record below adds exactly 16 bytes, so RecordSize
    // is 16 and three records take 48 bytes.
    ASSERT_EQ(bytes.size(), 3u * SessionLogger::RecordSize);
    for (uint16_t i = 0; i < 3; ++i) {
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data()) + i * SessionLogger::RecordSize;
        const SessionLogger::LogData back = SessionLogger::decode(raw);
        EXPECT_EQ(back.value0, i);
        EXPECT_EQ(back.value1, 0xFFFF - i);
        EXPECT_EQ(back.x, i * 0.5f);
        EXPECT_EQ(back.y, -1.0f * i);
        EXPECT_EQ(back.z, 1e6f + i);
    }
    // Little-endian fields: record 1 holds 1, 0xFFFE and x = 0.5 (0x3F000000).
    EXPECT_EQ(bytes.substr(16, 8), std::string("\x01\x00\xFE\xFF\x00\x00\x00\x3F", 8));

    session.heat(record(9), false);
    // Disconnecting flushes the pending record, so the file grows from 3 to 4 records.
    session.disconnect();
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(readFile(session.filePath()).size(), 4u * SessionLogger::RecordSize);
}

TEST_F(SessionLoggerFiles, AFullBufferIsAppendedAtOnce)
{
    ASSERT_TRUE(session.connectToFile("full.bin"));
    for (uint32_t i = 0; i < SessionLogger::BufferRecords; ++i)
        session.heat(record(static_cast<uint16_t>(i)), false);
    // The heat that fills the buffer writes it at once. With RecordSize 16, the 1024000 bytes are
    // 64000 records.
    EXPECT_EQ(session.bufferedRecords(), 0u);
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(std::filesystem::file_size(session.filePath()), 1024000u);

    // Unwanted connections are dropped, with a last flush.
    session.heat(record(1), false);
    // update_connection keeps a connection that is still wanted. Once it is unwanted, it writes
    // the one buffered record (+16 bytes) and then disconnects.
    session.update_connection();
    EXPECT_TRUE(session.isConnected());
    session.setWantConnection(false);
    session.update_connection();
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(std::filesystem::file_size(session.filePath()), 1024016u);
}

TEST_F(SessionLoggerFiles, AFailedAppendDisconnects)
{
    ASSERT_TRUE(session.connectToFile("blocked.bin"));
    // A directory at the file's path makes the append fail. The flush drops the buffered record
    // and disconnects rather than keeping it for a retry.
    std::filesystem::create_directory(session.filePath());
    LogCapture log;
    session.heat(record(1), false);
    session.flush();
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(session.bufferedRecords(), 0u);
    EXPECT_TRUE(log.contains("SessionLogger: could not append 1 records to"));
}

TEST_F(SessionLoggerFiles, NamesThatCouldLeaveTheFolderAreRefused)
{
    // One character over MaxFileNameLength is refused, while exactly MaxFileNameLength is accepted
    // further down. Each refusal is logged, creates nothing and leaves filePath empty.
    const std::string tooLong(SessionLogger::MaxFileNameLength + 1, 'a');
    const char* bad[] = {"../escape.bin", "/tmp/absolute.bin", "sub/dir.bin", "back\\slash", "..", ".", ".hidden",
        "", nullptr, "with space", "tab\t", "new\nline", tooLong.c_str()};
    for (const char* name : bad) {
        LogCapture log;
        EXPECT_FALSE(session.connectToFile(name)) << (name ? name : "(null)");
        EXPECT_FALSE(session.isConnected());
        EXPECT_TRUE(log.contains("SessionLogger: refusing file name")) << (name ? name : "(null)");
    }
    EXPECT_TRUE(session.filePath().empty());
    EXPECT_TRUE(std::filesystem::is_empty(documents.path()));

    // A refused name leaves an existing connection as it was.
    ASSERT_TRUE(session.connectToFile(std::string(SessionLogger::MaxFileNameLength, 'b').c_str()));
    const std::string path = session.filePath();
    // A refused name while connected leaves the open file and its path untouched.
    EXPECT_FALSE(session.connectToFile("../other.bin"));
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.filePath(), path);
}

} // namespace
