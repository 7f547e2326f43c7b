// An open operating-system file: read, write, seek and flush, with byte counts
// as results. The engine's file stream is built on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {

enum class FileAccess { READ, WRITE, READ_WRITE };

enum class FileCreation {
    OPEN_EXISTING,     // fail when missing
    OPEN_ALWAYS,       // create when missing, keep contents
    CREATE_ALWAYS,     // create or truncate
    CREATE_NEW,        // fail when present
    TRUNCATE_EXISTING, // fail when missing, else truncate
};

class FileHandle {
public:
    // Null when the file cannot be opened; errno-style details are not kept.
    static std::unique_ptr<FileHandle> open(const std::string& path, FileAccess access, FileCreation creation);

    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Bytes moved, 0 at the end of the file or on failure.
    int64_t read(void* buffer, int64_t bytes);
    int64_t write(const void* buffer, int64_t bytes);
    // Absolute position after the move, or -1.
    int64_t seek(int64_t position);
    int64_t tell() const;
    int64_t size() const;
    // Pushes written data to the storage device.
    [[nodiscard]] bool sync();
    bool writable() const { return writable_; }

private:
    FileHandle(int descriptor, bool writable) : descriptor_(descriptor), writable_(writable) {}
    int descriptor_;
    bool writable_;
};

} // namespace kv::platform
