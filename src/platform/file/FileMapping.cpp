/*
 * Keeps a file open and makes shared views of it on request. The object does not track its views:
 * the caller keeps each base and length for unmapView, and a view outlives the FileMapping because
 * closing the descriptor does not unmap it. Failure reasons stay in errno, so lastSystemError must
 * be read before another call changes it.
 */
#include "platform/file/FileMapping.h"

#include "platform/PortingChoices.h"
#include "platform/file/OpenDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

std::unique_ptr<FileMapping> FileMapping::open(const std::string& path, bool writable)
{
    const int descriptor = openFileDescriptor(path, writable ? O_RDWR : O_RDONLY);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<FileMapping>(new FileMapping(descriptor, writable));
}

FileMapping::~FileMapping()
{
    ::close(descriptor_);
}

void* FileMapping::map(int64_t alignedOffset, size_t length) const
{
    if (alignedOffset < 0 || length == 0) {
        // No system call has run yet, so errno is set by hand for lastSystemError.
        errno = EINVAL;
        return nullptr;
    }
    void* base = mmap(nullptr, length, writable_ ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, descriptor_,
                      static_cast<off_t>(alignedOffset));
    // mmap reports failure as MAP_FAILED, which is not null.
    return base == MAP_FAILED ? nullptr : base;
}

int64_t FileMapping::fileSize() const
{
    struct stat info {};
    if (fstat(descriptor_, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool unmapView(void* base, size_t length)
{
    return base && munmap(base, length) == 0;
}

size_t mapGranularity()
{
    // Asked once and kept, since the page size is fixed while the process runs.
    static const size_t pageSize = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : static_cast<size_t>(DEFAULT_MAP_GRANULARITY);
    }();
    return pageSize;
}

int lastSystemError()
{
    return errno;
}

} // namespace kv::platform
