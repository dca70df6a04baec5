/*
 * Reads and writes whole files through two helpers. readPart opens the file with POSIX calls,
 * checks that it is a regular file, and reads from an offset to the end into a zero-terminated
 * new[] buffer. write opens the file with stdio in the mode it is given, writes the block and
 * closes the file. The public loads and saves only choose the offset or the mode.
 * createDirectories makes each prefix of the path in turn.
 */
#include "platform/system/File.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VRN {

namespace {

// Shared by load and loadFrom. The outputs are reset first, so every failure leaves data null and
// size 0.
bool readPart(const char* path, long offset, char*& data, int& size)
{
    data = nullptr;
    size = 0;
    if (!path || offset < 0)
        return false;
    // Straight into the buffer: no stream buffer to allocate and copy through.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Directories open for reading on Linux; only regular files are loaded.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX || offset > info.st_size) {
        ::close(fd);
        return false;
    }
    // A 10-byte file read from offset 4 gives length 6 and a 7-byte buffer. Offset 10 gives length
    // 0 and a buffer holding only the terminating zero.
    const size_t length = static_cast<size_t>(info.st_size - offset);
    char* buffer = new char[length + 1];
    size_t done = 0;
    bool ok = true;
    while (done < length) {
        // pread may return fewer bytes than asked for, so the loop continues from offset + done. A
        // signal interruption (EINTR) retries the same read.
        const ssize_t got = ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = false; // an error, or the file shrank meanwhile
            break;
        }
        done += static_cast<size_t>(got);
    }
    // A failed close also fails the load, even when every byte arrived.
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        delete[] buffer;
        return false;
    }
    buffer[length] = '\0';
    data = buffer;
    size = static_cast<int>(length);
    return true;
}

bool write(const char* path, const char* data, int size, const char* mode)
{
    if (!path || !data || size < 1)
        return false;
    std::FILE* file = std::fopen(path, mode);
    if (!file)
        return false;
    // The fclose result is checked too, because stdio may flush its buffered bytes only there.
    bool ok = std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}

} // namespace

bool File::load(const char* path, char*& data, int& size)
{
    return readPart(path, 0, data, size);
}

bool File::load(const char* path, std::unique_ptr<char[]>& data, int& size)
{
    char* raw = nullptr;
    // On failure raw is null, so the reset leaves the unique_ptr empty.
    const bool ok = readPart(path, 0, raw, size);
    data.reset(raw);
    return ok;
}

bool File::loadFrom(const char* path, int offset, char*& data, int& size)
{
    return readPart(path, offset, data, size);
}

bool File::save(const char* path, const char* data, int size)
{
    return write(path, data, size, "wb");
}

bool File::append(const char* path, const char* data, int size)
{
    return write(path, data, size, "ab");
}

bool File::isDirectory(const char* path)
{
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool File::exists(const char* path)
{
    struct stat info;
    return path && stat(path, &info) == 0;
}

bool File::createDirectories(const char* path)
{
    if (!path || !*path)
        return false;
    std::string text(path);
    // Create each ancestor in turn; an existing one is fine as long as it
    // is a folder, which the final check settles.
    for (size_t i = 1; i <= text.size(); ++i) {
        // For "a/b/c" this makes "a", "a/b" and "a/b/c". The loop starts at 1, so a leading '/'
        // never yields an empty prefix.
        if (i == text.size() || text[i] == '/') {
            const std::string prefix = text.substr(0, i);
            if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return isDirectory(path);
}

} // namespace VRN
