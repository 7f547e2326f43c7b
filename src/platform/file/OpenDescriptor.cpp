/*
 * Opens a path and then examines the opened descriptor rather than the name, so nothing can be
 * swapped in between the folder check and the use.
 */
#include "platform/file/OpenDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

int openFileDescriptor(const std::string& path, int flags)
{
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        // Set after close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

} // namespace kv::platform
