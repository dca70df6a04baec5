/*
 * Reads file sizes through stat and checks them against the limits declared in the header, logging
 * each refusal.
 */
#include "utils/DataLimits.h"

#include "platform/Logger.h"

#include <sys/stat.h>

namespace VRN::DataLimits {

long long fileSize(const char* path)
{
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<long long>(info.st_size);
}

bool fileWithin(const char* path, long long limit, const char* kind)
{
    const long long size = fileSize(path);
    // A missing or non-regular file gives -1, which passes any limit of 0 or more.
    if (size <= limit)
        return true;
    VRN_LOG(Warning, "%s file \"%s\" is %lld bytes, beyond the limit of %lld; not loaded", kind, path, size, limit);
    return false;
}

} // namespace VRN::DataLimits
