// The morph's part of a model's saved record while a model holds no morph of
// its own: it writes the "no morph" marker, and reads a stored morph's block
// to keep the stream in step, dropping it (the voice is not restarted).
#pragma once

#include <cstdint>

namespace kv {

class DataStream;

struct ModelMorphBlock {
    static constexpr uint32_t MARKER_MORPH = 256;
    static constexpr uint32_t MARKER_NONE = 2048;

    [[nodiscard]] static int32_t write(DataStream& out);
    // Another marker logs "Morph save is invalid" and gives -1.
    [[nodiscard]] static int32_t read(DataStream& in);
};

} // namespace kv
