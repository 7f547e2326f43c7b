// A file opened for memory mapping, and the views mapped from it.
//
// Views start at multiples of mapGranularity(); callers align their offsets
// down and step over the difference themselves. The file stays open while the
// mapping object lives, so views can be made at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {

class FileMapping {
public:
    // Null when the file cannot be opened (or is a folder); lastSystemError()
    // tells why.
    static std::unique_ptr<FileMapping> open(const std::string& path, bool writable);

    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Maps `length` bytes from `alignedOffset` (a multiple of
    // mapGranularity()); null on failure. A writable mapping writes through to
    // the file.
    void* map(int64_t alignedOffset, size_t length) const;
    // Size of the file now, or -1.
    int64_t fileSize() const;
    bool writable() const { return writable_; }
    // A number that names the open file in messages.
    int handle() const { return descriptor_; }

private:
    FileMapping(int descriptor, bool writable) : descriptor_(descriptor), writable_(writable) {}
    int descriptor_;
    bool writable_;
};

// Gives a view from FileMapping::map back; false when the system refused.
[[nodiscard]] bool unmapView(void* base, size_t length);
// The alignment of view offsets: the page size.
size_t mapGranularity();
// The system's error number of the last failed call of this thread.
int lastSystemError();

} // namespace kv::platform
