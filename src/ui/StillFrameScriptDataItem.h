// One item of the 2D layer: a rectangle on the 1024 x 768 virtual screen
// that shows an image through an optional mask, tinted by a colour, turned
// about a pivot, drawn in ascending order value. This is the part of the
// item the renderer and the first scripts use; text, particles, effects,
// events, attachments and scrolling join it with the 2D interface.
#pragma once

#include "core/util/ARGBColor.h"
#include "render/frame/RenderLayer2D.h"
#include "render/pass/batch/StillFrameDrawItem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class TextureManager;
class TextureRef;

// The image or mask behind an item: its texture and the frame of it shown.
struct StillFrameImageSource {
    static constexpr uint32_t WRAP_U = 0x1;
    static constexpr uint32_t WRAP_V = 0x2;
    static constexpr uint32_t EFFECT_LAYER = 0x1000;

    StillFrameImageSource();
    ~StillFrameImageSource();
    StillFrameImageSource(const StillFrameImageSource&) = delete;
    StillFrameImageSource& operator=(const StillFrameImageSource&) = delete;

    std::unique_ptr<TextureRef> texture;
    uint32_t flags = 0;
    // The texture-space offset and size of the visible frame.
    float x = 0.0f;
    float y = 0.0f;
    float dx = 1.0f;
    float dy = 1.0f;
};

class StillFrameScriptDataItem final : public RenderLayerItem {
public:
    static constexpr uint32_t FLAG_VISIBLE = 0x1;
    static constexpr uint32_t FLAG_IN_HANDLER = 0x2;
    static constexpr size_t NAME_LIMIT = 127;
    // Post effects: the pixel programs an item is drawn through.
    static constexpr int32_t POST_EFFECT_NONE = 0;
    static constexpr int32_t POST_EFFECT_BLACKWHITE = 1;
    static constexpr int32_t POST_EFFECT_SEPIA = 2;

    // `name` is copied (at most NAME_LIMIT characters); an empty one makes a
    // generated "$auto0x%08X" name from `uniqueValue`.
    StillFrameScriptDataItem(const std::string& name, uint32_t uniqueValue, TextureManager* textures);
    ~StillFrameScriptDataItem();

    void setRectangle(float x, float y, float width, float height) override;
    void setColour(float red, float green, float blue, float alpha) override;
    void clearFlags(uint32_t bits) override { flags &= ~bits; }
    void setOrder(int32_t value) override { order = value; }
    void setImageFlags(uint32_t set, uint32_t clear) override { image.flags = (image.flags | set) & ~clear; }
    // The image by texture name, reused when it is the one loaded already;
    // false (logged) for an empty name or one that cannot be loaded.
    [[nodiscard]] bool loadImage(const char* name) override;
    [[nodiscard]] bool loadMask(const char* name);
    // The device textures of image and mask let go, or attached again.
    void releaseTextures();
    [[nodiscard]] bool restoreTextures();

    // Whether the item shows anything at all: visible, with a loaded image.
    bool drawable() const;
    // The draw record of the item as it stands; its post effect only when
    // `effects` (the device draws in detail) and the power is above 0.
    StillFrameDrawItem drawRecord(bool effects) const;
    // "none", "bw" or "sepia" in any case; another name is logged and
    // changes nothing.
    [[nodiscard]] bool setPostEffect(const char* name);

    const std::string& name() const { return name_; }
    uint64_t handle() const { return handle_; }
    bool visible() const { return (flags & FLAG_VISIBLE) != 0; }
    void setVisible(bool visible);
    bool wrap(const StillFrameImageSource& source, uint32_t bit) const { return (source.flags & bit) != 0; }
    void setWrap(StillFrameImageSource& source, uint32_t bit, bool on);

    uint32_t flags = FLAG_VISIBLE;
    float x = 0.0f;
    float y = 0.0f;
    float rx = 0.0f;
    float ry = 0.0f;
    float width = 64.0f;
    float height = 64.0f;
    float angle = 0.0f;
    ARGBColor colour {0.5f, 0.5f, 0.5f, 1.0f};
    int32_t order = 0;
    int32_t postEffect = POST_EFFECT_NONE;
    // How much of the post effect shows: 0 none, 1 all.
    float power = 0.0f;
    StillFrameImageSource image;
    StillFrameImageSource mask;

private:
    [[nodiscard]] bool loadSource(StillFrameImageSource& source, const char* name);

    std::string name_;
    uint64_t handle_ = 0;
    TextureManager* textures_ = nullptr;
};

} // namespace kv
