#pragma once
// Whole-file reads and block writes. Failures are reported through the
// result only: the log itself writes through append(), so nothing here logs.
#include <memory>

namespace VRN {

class File {
public:
    // Reads the whole file into a new[] buffer of size + 1 bytes ending in a
    // zero byte, so text files can be used as strings; the caller delete[]s
    // it. On failure data is null, size 0 and the result false.
    static bool load(const char* path, char*& data, int& size);
    // The same, with the buffer owned by the caller's unique_ptr.
    static bool load(const char* path, std::unique_ptr<char[]>& data, int& size);
    // Reads the part of the file from byte `offset` to its end; size is the
    // length of that part. An offset equal to the file size gives an empty,
    // zero-terminated buffer; a negative offset or one past the end fails.
    static bool loadFrom(const char* path, int offset, char*& data, int& size);

    // Create or truncate, write, close. False at once (file untouched) when
    // data is null or size is below 1.
    static bool save(const char* path, const char* data, int size);
    // As save, appending (the file is created when absent).
    static bool append(const char* path, const char* data, int size);

    // mkdir -p: true when the folder exists afterwards.
    static bool createDirectories(const char* path);
    static bool isDirectory(const char* path);
    static bool exists(const char* path);
};

} // namespace VRN
