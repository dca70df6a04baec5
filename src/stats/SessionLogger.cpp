/*
 * Buffers session samples in memory as 16-byte little-endian records and appends them to a file in
 * the documents folder. connectToFile checks the name and sets the path. heat encodes each sample
 * into the next buffer slot and flushes when all BufferRecords slots are used. flush, disconnect,
 * shutdown and update_connection write what is buffered. A failed append clears the connected
 * flag, after which heat drops samples until connectToFile succeeds again. decode reads back the
 * byte layout that encode writes.
 */
#include "stats/SessionLogger.h"

#include "platform/system/File.h"
#include "platform/Logger.h"
#include "platform/system/System.h"

#include <cstring>

namespace VRN {

namespace {

void putU16(unsigned char* out, uint16_t value)
{
    // Low byte first, whatever the host's byte order.
    out[0] = static_cast<unsigned char>(value & 0xFF);
    out[1] = static_cast<unsigned char>(value >> 8);
}

void putF32(unsigned char* out, float value)
{
    uint32_t bits;
    // memcpy copies the float's bit pattern without reading it through a pointer of another type.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

uint16_t getU16(const unsigned char* in)
{
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

float getF32(const unsigned char* in)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool allowedCharacter(char c)
{
    // Neither '/' nor '\\' is allowed, so a name cannot point into another folder.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
        || c == '_';
}

} // namespace

SessionLogger::SessionLogger()
    : m_buffer(static_cast<size_t>(BufferRecords) * RecordSize)
{
}

SessionLogger::~SessionLogger() = default;

void SessionLogger::init()
{
    m_connected = false;
    m_wantConnection = false;
}

bool SessionLogger::isValidFileName(const char* fileName)
{
    // A leading '.' is refused, which also rules out "." and "..".
    if (!fileName || !*fileName || fileName[0] == '.')
        return false;
    const size_t length = std::strlen(fileName);
    if (length > MaxFileNameLength)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (!allowedCharacter(fileName[i]))
            return false;
    }
    return true;
}

bool SessionLogger::connectToFile(const char* fileName)
{
    // The name may come from outside; it must not reach beyond the folder.
    if (!isValidFileName(fileName)) {
        VRN_LOG(Warning, "SessionLogger: refusing file name \"%.*s\": only letters, digits, '.', '-' and '_', "
                         "not starting with '.', at most %zu characters",
            fileName ? 200 : 6, fileName ? fileName : "(null)", MaxFileNameLength);
        return false;
    }
    if (m_connected)
        flush();
    m_filePath = System::getDocumentPath() + fileName;
    m_connected = true;
    m_wantConnection = true;
    return true;
}

void SessionLogger::heat(const LogData& data, bool /*flag*/)
{
    if (!m_connected)
        return;
    // m_count is below BufferRecords here, since reaching it flushes and resets it; the slot
    // starts m_count*16 bytes in.
    encode(data, m_buffer.data() + static_cast<size_t>(m_count) * RecordSize);
    ++m_count;
    if (m_count == BufferRecords)
        flush();
}

void SessionLogger::flush()
{
    // An empty buffer has nothing to write and must not count as a failure.
    if (m_count == 0)
        return;
    const int size = static_cast<int>(m_count * RecordSize);
    // Example: a full buffer of 64000 records is 1,024,000 bytes, well within an int.
    m_connected = File::append(m_filePath.c_str(), reinterpret_cast<const char*>(m_buffer.data()), size);
    if (!m_connected)
        VRN_LOG(Error, "SessionLogger: could not append %u records to %s; disconnected", m_count,
            m_filePath.c_str());
    // Reset even when the append fails, so those records are dropped rather than written twice.
    m_count = 0;
}

void SessionLogger::disconnect()
{
    if (m_connected)
        flush();
    m_connected = false;
}

void SessionLogger::shutdown()
{
    disconnect();
}

void SessionLogger::update_connection()
{
    // Acts only when the connection is no longer wanted; a wanted but lost connection is not
    // restored here.
    if (m_connected != m_wantConnection && !m_wantConnection) {
        if (m_connected)
            flush();
        m_connected = false;
    }
}

void SessionLogger::encode(const LogData& data, unsigned char out[RecordSize])
{
    // Layout: value0 at bytes 0-1, value1 at 2-3, then x, y and z as 4-byte floats at 4, 8 and 12.
    putU16(out, data.value0);
    putU16(out + 2, data.value1);
    putF32(out + 4, data.x);
    putF32(out + 8, data.y);
    putF32(out + 12, data.z);
}

SessionLogger::LogData SessionLogger::decode(const unsigned char in[RecordSize])
{
    LogData data;
    data.value0 = getU16(in);
    data.value1 = getU16(in + 2);
    data.x = getF32(in + 4);
    data.y = getF32(in + 8);
    data.z = getF32(in + 12);
    return data;
}

} // namespace VRN
