/*
 * Owns one descriptor from open until the destructor closes it. open turns the access and creation
 * choices into flags for openFileDescriptor. read, write and seek share the single position the
 * kernel keeps for the descriptor, so mixed calls continue where the last one stopped.
 */
#include "platform/file/FileHandle.h"

#include "platform/file/OpenDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

std::unique_ptr<FileHandle> FileHandle::open(const std::string& path, FileAccess access, FileCreation creation)
{
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::READ: flags |= O_RDONLY; break;
    case FileAccess::WRITE: flags |= O_WRONLY; break;
    case FileAccess::READ_WRITE: flags |= O_RDWR; break;
    }
    // OPEN_EXISTING adds nothing because a plain open already fails on a missing file. O_EXCL
    // makes the check and the creation of CREATE_NEW one atomic step.
    switch (creation) {
    case FileCreation::OPEN_EXISTING: break;
    case FileCreation::OPEN_ALWAYS: flags |= O_CREAT; break;
    case FileCreation::CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case FileCreation::CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case FileCreation::TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    }
    const int descriptor = openFileDescriptor(path, flags);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<FileHandle>(new FileHandle(descriptor, access != FileAccess::READ));
}

FileHandle::~FileHandle()
{
    ::close(descriptor_);
}

int64_t FileHandle::read(void* buffer, int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    int64_t total = 0;
    // One call may move fewer bytes than asked: if 60 of 100 arrive, the next asks for 40 at out +
    // 60. An error after some bytes still returns those bytes, so a short count does not tell the
    // end of the file from a failure.
    while (total < bytes) {
        const ssize_t got = ::read(descriptor_, out + total, static_cast<size_t>(bytes - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

int64_t FileHandle::write(const void* buffer, int64_t bytes)
{
    // A read-only handle reports 0 without asking the system.
    if (bytes <= 0 || !writable_)
        return 0;
    const auto* in = static_cast<const char*>(buffer);
    int64_t total = 0;
    while (total < bytes) {
        const ssize_t put = ::write(descriptor_, in + total, static_cast<size_t>(bytes - total));
        // A call interrupted before moving a byte is repeated, so a signal does not cut the
        // transfer short.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += put;
    }
    return total;
}

int64_t FileHandle::seek(int64_t position)
{
    return static_cast<int64_t>(lseek(descriptor_, static_cast<off_t>(position), SEEK_SET));
}

int64_t FileHandle::tell() const
{
    // Moving by 0 from the current place reports the position without changing it.
    return static_cast<int64_t>(lseek(descriptor_, 0, SEEK_CUR));
}

int64_t FileHandle::size() const
{
    struct stat info {};
    // Asks the descriptor, not the path, so a rename of the file does not matter. 0 can mean an
    // empty file or a failure.
    if (fstat(descriptor_, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

bool FileHandle::sync()
{
    return fsync(descriptor_) == 0;
}

} // namespace kv::platform
