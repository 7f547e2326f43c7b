// The still picture a camera word with a picture blend fades out over its
// cut: an envelope and the name of the still frame it drives ("camera_blend"
// while it runs, empty otherwise). Saved as 224 bytes: the envelope as it
// lies in memory (96 bytes, with its alignment gaps written as zeros), then
// the name.
#pragma once

#include "core/util/BlenderHeader.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;

struct PictureEffect {
    // weight, running and a 3-byte gap; two ramps of 24 bytes (rate, three
    // floats, a 4-byte gap); start, finish, time; low, high, curve and a
    // 4-byte gap.
    static constexpr int32_t ENVELOPE_SIZE = 4 + 1 + 3 + 2 * 24 + 3 * 8 + 3 * 4 + 4;
    static_assert(ENVELOPE_SIZE == 96);
    static constexpr int32_t NAME_SIZE = 128;
    static constexpr int32_t RECORD_SIZE = ENVELOPE_SIZE + NAME_SIZE;
    static_assert(RECORD_SIZE == 224);

    BlenderHeader envelope;
    std::array<char, NAME_SIZE> name{};

    std::string nameText() const;
    void setName(const std::string& text);
    bool named() const { return name[0] != '\0'; }

    // Bytes moved or the first negative result; a read terminates the name
    // and changes nothing on failure.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
