// The image or mask behind an item: its texture, the frame of it shown, and
// how that frame moves on its own (scrolling rates, a horizontal strip of
// cells, texture animation frames).
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class MovieInstance;
class TextureManager;
class TextureRef;

struct StillFrameImageSource {
    static constexpr uint32_t WRAP_U = 0x1;
    static constexpr uint32_t WRAP_V = 0x2;
    static constexpr uint32_t VIDEO = 0x4;
    static constexpr uint32_t ANIMATED = 0x8;
    static constexpr uint32_t EFFECT_LAYER = 0x1000;

    StillFrameImageSource();
    ~StillFrameImageSource();
    StillFrameImageSource(const StillFrameImageSource&) = delete;
    StillFrameImageSource& operator=(const StillFrameImageSource&) = delete;

    // The frame as it is drawn now: the pending time moves it by its rates
    // (wrapped back into the texture), then a strip cell or a texture frame
    // is chosen. The pending time is spent.
    void advanceForDraw();
    // The kind in messages: "video", "animated texture" or "texture".
    const char* kindWord() const;
    // What the texture layer loads the source with.
    uint32_t loadFlags() const;
    // Whether the picture is opaque at (u, v) across the item, after the
    // frame moved as it is drawn (that spends the pending time); a picture
    // whose pixels cannot be read, or a missing one, counts as opaque.
    bool opaqueAt(float u, float v);
    // The frame, its rates and its animation values back to their defaults.
    void resetFrame();
    // The player of the video shown (the render core advances it once a
    // frame); none for a picture or before the video is loaded.
    MovieInstance* movie() const;
    // Starts the loaded video's player. Movie textures ask for looping
    // players, but a video plays once unless its name holds "_loop". False
    // when there is no player or it cannot start.
    [[nodiscard]] bool startVideo();
    // True once when a started video has reached its end: its texture is
    // let go then. A video let go otherwise (stopVideo, a new picture) has
    // no end to report.
    bool takeVideoEnd();
    // Lets the texture go for good: a video's player stops with it (its
    // sound too) instead of waiting, silent or not, for the texture cache.
    void releaseTexture();

    std::unique_ptr<TextureRef> texture;
    // Where the texture is loaded, and its videos' players found.
    TextureManager* textures = nullptr;
    uint32_t flags = 0;
    // The texture variant: 0 for ordinary pictures.
    int32_t variant = 0;
    // The texture-space offset and size of the visible frame.
    float x = 0.0f;
    float y = 0.0f;
    float dx = 1.0f;
    float dy = 1.0f;
    // Game seconds gathered since the frame was last drawn.
    double time = 0.0;
    // Per-second changes of x, y, dx and dy.
    float sx = 0.0f;
    float sy = 0.0f;
    float sdx = 0.0f;
    float sdy = 0.0f;
    // The cell of a strip of animFrames cells side by side.
    int32_t stripFrame = 0;
    int32_t animSpeed = 0;
    int32_t animFrames = 0;
    bool textureFrameLoop = false;
    float textureFrameFps = 0.0f;
    // 0..1 through the texture's animation frames.
    float textureFramePos = 0.0f;
    // A video was started and has not been seen to end yet.
    bool videoStarted = false;
};

} // namespace kv
