#pragma once
// Collects fixed-size samples of a play session and appends them, 16
// little-endian bytes each, to a file in the documents folder. Reached
// through Singleton<SessionLogger>. Nothing records until connectToFile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VRN {

class SessionLogger {
public:
    struct LogData {
        uint16_t value0 = 0;
        uint16_t value1 = 0;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    static constexpr uint32_t BufferRecords = 64000;
    static constexpr uint32_t RecordSize = 16;
    static constexpr size_t MaxFileNameLength = 128;

    SessionLogger();
    ~SessionLogger();
    SessionLogger(const SessionLogger&) = delete;
    SessionLogger& operator=(const SessionLogger&) = delete;

    // Clears the connected and wanted flags.
    void init();
    // Kept for callers; the connection is made by connectToFile.
    void connect() {}
    // Records go to fileName in the documents folder from now on. The name
    // must be a plain file name (letters, digits, '.', '-', '_'; not starting
    // with '.'): anything else is logged and refused, leaving the logger as
    // it was. A previous connection is flushed first.
    bool connectToFile(const char* fileName);
    void setWantConnection(bool wanted) { m_wantConnection = wanted; }

    // When connected, buffers the record; a full buffer is appended to the
    // file at once. The flag is not used.
    void heat(const LogData& data, bool flag);
    // Appends the buffered records; a failed append disconnects.
    void flush();
    void disconnect();
    void shutdown();
    // Drops the connection when it is no longer wanted.
    void update_connection();

    bool isConnected() const { return m_connected; }
    bool wantsConnection() const { return m_wantConnection; }
    // Full path of the file, empty before connectToFile.
    const std::string& filePath() const { return m_filePath; }
    uint32_t bufferedRecords() const { return m_count; }

    // Accepts exactly the names connectToFile accepts.
    static bool isValidFileName(const char* fileName);
    // The file form of a record.
    static void encode(const LogData& data, unsigned char out[RecordSize]);
    static LogData decode(const unsigned char in[RecordSize]);

private:
    bool m_connected = false;
    bool m_wantConnection = false;
    std::string m_filePath;
    std::vector<unsigned char> m_buffer; // records in file form
    uint32_t m_count = 0;
};

} // namespace VRN
