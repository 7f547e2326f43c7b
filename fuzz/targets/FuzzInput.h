// One input of a fuzz target in the forms the engine's readers take it: the
// bytes in a buffer of exactly their size (so the sanitizers see any read
// past the end), a memory stream borrowing that buffer, or a scratch file
// holding them. While the input lives, the engine's log and the platform's
// log sink write into a fresh memory-only log, so a run stays quiet and its
// records are freed with the input.
#pragma once

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::fuzz {

class FuzzInput {
public:
    explicit FuzzInput(std::span<const uint8_t> bytes);
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> bytes() const { return bytes_; }

    // A stream over the bytes at position 0, borrowing them: a read past the
    // end of the data is a read past the end of the buffer.
    MemoryStream stream();
    // Writes the bytes to `name` in this process's scratch folder, for
    // readers that open files themselves; the file's path, or "" when it
    // cannot be written.
    std::string file(const std::string& name = "input");

    // A folder of this process's own under the temp folder, removed at exit;
    // "" when it cannot be made.
    static const std::string& scratchFolder();
    // Writes `bytes` to `name` in the scratch folder; its path, or "".
    static std::string writeScratchFile(const std::string& name, std::span<const uint8_t> bytes);

    Logger& log() { return log_.get(); }

private:
    std::vector<uint8_t> bytes_;
    ScopedLogger log_;
};

} // namespace kv::fuzz
