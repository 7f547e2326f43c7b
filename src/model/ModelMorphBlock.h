// The morph's part of a model's saved record: a marker saying whether the
// model holds a morph, then the morph's track name, flags and start relative
// to the save. Reading makes the morph again for the model, not yet pushed
// (the model's push registers it), so the lips go on where they were.
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class DataStream;
class Model;
class ModelMorph;

struct ModelMorphBlock {
    static constexpr uint32_t MARKER_MORPH = 256;
    static constexpr uint32_t MARKER_NONE = 2048;
    // Track names are held to 127 bytes; a longer stored one is no name.
    static constexpr uint8_t MAX_NAME_BYTES = 127;

    [[nodiscard]] static int32_t write(DataStream& out, const ModelMorph* morph);
    // Bytes read or negative. Another marker logs "Morph save is invalid"
    // and gives -1. A track the game no longer has still has its block read
    // and leaves `out` empty.
    [[nodiscard]] static int32_t read(DataStream& in, Model& model, std::unique_ptr<ModelMorph>& out);
};

} // namespace kv
