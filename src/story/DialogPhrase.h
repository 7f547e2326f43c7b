// One phrase of a dialog label: its text id, how long it lasts after its
// last command has run (negative: until it is skipped or stopped), its
// program and the program that runs instead when the player skips it.
//
// Stored as: uint8 id length and the id, float32 delay, int32 command count
// and the commands, int32 skip count and the skip commands.
#pragma once

#include "story/DialogCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct DialogPhrase {
    static constexpr size_t MAX_ID = 127;
    // The id of a label's end program, recognised only as its last phrase.
    static constexpr const char* END_ID = "#end";
    // The smallest stored phrase: id length, delay and both counts.
    static constexpr int32_t MIN_STORED_SIZE = 1 + 4 + 4 + 4;

    std::string id;
    float delay = 0.0f;
    std::vector<DialogCommand> commands;
    std::vector<DialogCommand> skip;

    bool isEnd() const { return id == END_ID; }

    // Bytes read or negative; the phrase changes only on success. Counts
    // that are negative or larger than the rest of the stream can hold, and
    // an id longer than MAX_ID, fail the read.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Bytes written or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;

    bool operator==(const DialogPhrase&) const = default;
};

} // namespace kv
