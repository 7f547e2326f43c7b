// One label of a dialog package: a name and its phrases in playing order.
// The label's end program, when it has one, is its last phrase "#end".
//
// Stored as: int32 phrase count and the phrases, then uint8 name length and
// the name.
#pragma once

#include "story/DialogPhrase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct DialogLabel {
    static constexpr size_t MAX_NAME = 127;
    // The smallest stored label: phrase count and name length.
    static constexpr int32_t MIN_STORED_SIZE = 4 + 1;

    std::string name;
    std::vector<DialogPhrase> phrases;

    // The end program, or null when the last phrase is not "#end".
    const DialogPhrase* endPhrase() const
    {
        return !phrases.empty() && phrases.back().isEnd() ? &phrases.back() : nullptr;
    }

    // Bytes read or negative; the label changes only on success.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Bytes written or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;

    bool operator==(const DialogLabel&) const = default;
};

} // namespace kv
