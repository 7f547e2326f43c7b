// File-system changes that report the system's reason when they fail, for
// callers that must hand that reason on (script functions answer with an
// error number, not just true or false).
#pragma once

#include <string>
#include <system_error>

namespace kv::platform {

// Which end of a copy failed: a missing source reads differently from a
// missing destination folder.
enum class CopySide { NONE, SOURCE, DESTINATION };

struct CopyResult {
    std::error_code error; // empty on success; generic-category errno values
    CopySide side = CopySide::NONE;

    explicit operator bool() const { return !error; }
};

// Copies the regular file `source` to `destination`, replacing it. The copy
// is written beside the destination, flushed to the disk and renamed over
// it, so a failure leaves the old destination as it was. The copy takes the
// source's permission bits.
CopyResult copyFileReplacing(const std::string& source, const std::string& destination);

// Creates one folder (its parent must exist); empty on success. A quota
// that is used up reads as a full disk.
std::error_code makeDirectory(const std::string& path);

} // namespace kv::platform
