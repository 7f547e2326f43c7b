/*
 * Copies files by way of a temporary one and creates folders, handing errno values back as error
 * codes. copyFileReplacing checks the source, lets fillTemporary write, flush and close the
 * temporary file, and only then renames it over the destination. A failure after the temporary
 * file exists removes it again. Each failed copy names the side it happened on.
 */
#include "platform/fs/FileOperations.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv::platform {
namespace {

constexpr size_t COPY_CHUNK = 65536;

std::error_code systemError(int number)
{
    // A used-up quota stops a write just as a full disk does.
    if (number == EDQUOT)
        number = ENOSPC;
    return {number, std::generic_category()};
}

CopyResult failed(CopySide side, int number)
{
    return {systemError(number), side};
}

// Closes a descriptor once, whichever way the copy ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // errno of a failed close, else 0; a deferred write error shows here.
    int close()
    {
        const int result = ::close(fd_);
        // Cleared even when close fails: Linux frees the number either way, and a second close
        // could hit a descriptor another thread has just opened.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// 0, or the errno of the write that failed.
int writeAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of 0 bytes sets no errno and would repeat forever, so it is reported as a full
        // disk.
        if (written == 0)
            return ENOSPC;
        // After a partial write only the remainder is sent in the next round.
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

CopyResult copyContents(int from, int to)
{
    std::vector<char> buffer(COPY_CHUNK);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(CopySide::SOURCE, errno);
        }
        // Zero bytes is the end of the source. With full reads, 150000 bytes come as 65536, 65536
        // and 18928 before this; an empty source succeeds at once.
        if (got == 0)
            return {};
        if (const int error = writeAll(to, buffer.data(), static_cast<size_t>(got)))
            return failed(CopySide::DESTINATION, error);
    }
}

// Writes the copy into `temporary` (an open, empty file) and closes it.
CopyResult fillTemporary(int source, mode_t mode, Descriptor& temporary)
{
    if (const CopyResult copied = copyContents(source, temporary.get()); !copied)
        return copied;
    // mkostemp creates the file for its owner alone, so the source's permissions are set here; the
    // mask drops the set-user-id, set-group-id and sticky bits. The flush must come before the
    // rename, or a power loss could leave the new name with incomplete contents.
    if (::fchmod(temporary.get(), mode & 0777) != 0 || ::fsync(temporary.get()) != 0)
        return failed(CopySide::DESTINATION, errno);
    // Closed here because the destructor would discard a late write error.
    if (const int error = temporary.close())
        return failed(CopySide::DESTINATION, error);
    return {};
}

} // namespace

CopyResult copyFileReplacing(const std::string& source, const std::string& destination)
{
    // Non-blocking, so that a pipe named as the source cannot hang the game.
    Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (input.get() < 0)
        return failed(CopySide::SOURCE, errno);
    struct stat info {};
    if (::fstat(input.get(), &info) != 0)
        return failed(CopySide::SOURCE, errno);
    if (S_ISDIR(info.st_mode))
        return failed(CopySide::SOURCE, EISDIR);
    // Pipes and devices may have no end to copy up to.
    if (!S_ISREG(info.st_mode))
        return failed(CopySide::SOURCE, EACCES);
    // Non-blocking mode served only the open; it is cleared so that reads wait for their data.
    const int flags = ::fcntl(input.get(), F_GETFL);
    if (flags < 0 || ::fcntl(input.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(CopySide::SOURCE, errno);

    // Lying in the destination's folder keeps both names on one file system, as rename needs.
    // mkostemp replaces the six X in place, so this string then holds the real name for rename and
    // unlink.
    std::string temporaryName = destination + ".XXXXXX";
    Descriptor output(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (output.get() < 0)
        return failed(CopySide::DESTINATION, errno);
    CopyResult result = fillTemporary(input.get(), info.st_mode, output);
    if (result && ::rename(temporaryName.c_str(), destination.c_str()) != 0)
        result = failed(CopySide::DESTINATION, errno);
    if (!result)
        ::unlink(temporaryName.c_str());
    return result;
}

std::error_code makeDirectory(const std::string& path)
{
    // The process's umask narrows these permissions.
    if (::mkdir(path.c_str(), 0777) == 0)
        return {};
    return systemError(errno);
}

} // namespace kv::platform
