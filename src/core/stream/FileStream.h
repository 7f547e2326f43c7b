// A DataStream over an open file. Reads answer 0 at the end of the file;
// failed reads and writes show only as short counts. Files beyond 2 GiB are
// outside the design. Deleting the stream flushes (when written) and closes.
#pragma once

#include "core/stream/DataStream.h"
#include "platform/file/FileHandle.h"

#include <memory>
#include <string>

namespace kv {

class FileStream final : public DataStream {
public:
    // Null when the file cannot be opened; callers report.
    static std::unique_ptr<FileStream> open(const std::string& path, platform::FileAccess access,
                                            platform::FileCreation creation);
    // Existing file, read only.
    static std::unique_ptr<FileStream> openRead(const std::string& path);
    // New or truncated file, write only.
    static std::unique_ptr<FileStream> create(const std::string& path);

    ~FileStream() override;

    // A file takes room as it is written, so nothing moves: true for a stream
    // open for writing (its writes report a full device), false otherwise.
    [[nodiscard]] bool reserve(int32_t n) override;
    [[nodiscard]] int32_t write(const void* bytes, int32_t n) override;
    [[nodiscard]] int32_t read(void* bytes, int32_t n) override;
    int32_t tell() override;
    [[nodiscard]] int32_t setPosition(int32_t position) override;
    int32_t size() override;

    // Flushes written data to the device; false on failure.
    [[nodiscard]] bool flush();
    bool writeMode() const { return writeMode_; }

private:
    explicit FileStream(std::unique_ptr<platform::FileHandle> file);
    std::unique_ptr<platform::FileHandle> file_;
    bool writeMode_;
};

} // namespace kv
