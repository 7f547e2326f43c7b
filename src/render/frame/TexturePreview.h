// What the frame shows of the game's textures until it draws scenes: copies
// of the preview's coloured shape in two rows, each textured on stage 0 by
// one reference found through the texture manager: "preview_dds" (a packed
// DDS), "preview_photo" (a JPEG with a PNG alpha), "preview_alpha" (a PNG
// alone: white with its alpha), "preview_frames" (a numbered run of frames,
// one a second), the five 2D procedural maps, and "preview_external", a
// loose file of the textures folder registered at start. A game that has
// none of them shows none.
#pragma once

#include "render/resource/texture/TextureRef.h"

#include <array>
#include <cstdint>

namespace kv {

class MeshChunkPreview;
class RenderCore;
class TextureManager;

class TexturePreview {
public:
    static constexpr int32_t COUNT = 10;
    // The loose file registered at start, below the textures folder.
    static constexpr const char* EXTERNAL_FILE = "preview_external.png";

    TexturePreview();
    ~TexturePreview() { release(); }
    TexturePreview(const TexturePreview&) = delete;
    TexturePreview& operator=(const TexturePreview&) = delete;

    // The loose texture, when the game has it (nothing is logged otherwise).
    static void registerExternal(TextureManager& textures);
    // Attaches every reference whose texture exists; true when one did.
    [[nodiscard]] bool allocate(TextureManager& textures);
    void release();
    // One shape per attached reference; `seconds` picks the frame of the
    // animated one. False when a draw fails.
    [[nodiscard]] bool draw(RenderCore& render, MeshChunkPreview& shapes, double seconds);

    const TextureRef& reference(int32_t index) const { return references_[static_cast<size_t>(index)]; }

private:
    std::array<TextureRef, COUNT> references_;
};

} // namespace kv
