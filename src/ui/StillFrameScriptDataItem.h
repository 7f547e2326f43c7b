// One item of the 2D layer: a rectangle on the 1024 x 768 virtual screen
// that shows an image through an optional mask, tinted by a colour, turned
// about a pivot, with a drop shadow, timed effects and the Lua handlers of
// its events, drawn in ascending order value. Laid-out text, particles and
// scrolling are carried with their defaults; what fills them comes later.
#pragma once

#include "core/script/EventSlots.h"
#include "render/frame/RenderLayer2D.h"
#include "render/pass/batch/StillFrameDrawItem.h"
#include "ui/StillFrameColour.h"
#include "ui/StillFrameEffect.h"
#include "ui/StillFrameImageSource.h"
#include "ui/StillFrameItemText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class TextureManager;
class StillFrameData;
class CurrentTime;
class StillFrameScriptDataItem;

// What the draw passes of a frame share.
struct StillFrameDrawContext {
    // The device draws post effects.
    bool effects = true;
    bool effectLayerSuppressed = false;
    bool blur = true;
    double now = 0.0;
    float blurMultiplier = 2.5f;
};

// What an item is attached to.
struct StillFrameItemLink {
    static constexpr uint32_t ATTACHED = 0x1;
    static constexpr uint32_t POINTER = 0x2;

    uint32_t flags = 0;
    StillFrameScriptDataItem* parent = nullptr;
    // The offset from what the item is attached to.
    float ax = 0.0f;
    float ay = 0.0f;
};

class StillFrameScriptDataItem final : public RenderLayerItem {
public:
    static constexpr uint32_t FLAG_VISIBLE = 0x1;
    static constexpr uint32_t FLAG_IN_HANDLER = 0x2;
    static constexpr uint32_t FLAG_ALPHA_TEST = 0x8;
    static constexpr uint32_t FLAG_UPDATED = 0x1000000;
    // The typed name handlers' messages give.
    static constexpr const char* TYPE_NAME = "StillFrameScriptDataItem";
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
    // The renderer's own items show plain textures: the bits it clears are
    // the image source's video and animated bits, not the item's.
    void clearFlags(uint32_t bits) override { image.flags &= ~bits; }
    void setOrder(int32_t value) override { order = value; }
    void setImageFlags(uint32_t set, uint32_t clear) override { image.flags = (image.flags | set) & ~clear; }
    // The image by texture name, reused when it is the one loaded already;
    // false (logged) for an empty name or one that cannot be loaded.
    [[nodiscard]] bool loadImage(const char* name) override;
    [[nodiscard]] bool loadMask(const char* name);
    // The image with a texture variant ("-m%02i" in its file name).
    [[nodiscard]] bool loadVariant(const char* name, int32_t variant);
    [[nodiscard]] bool loadAnimation(const char* name);
    [[nodiscard]] bool loadVideo(const char* name);
    // The device textures of image and mask let go, or attached again.
    void releaseTextures();
    [[nodiscard]] bool restoreTextures();

    // Whether the item shows anything at all: visible, with a loaded image.
    bool drawable() const;
    // The point (x, y) lies strictly inside the turned rectangle, and, with
    // the alpha test on, on an opaque part of the image.
    bool hitTest(float px, float py);
    // Whether the unturned rectangle reaches the virtual screen.
    bool onScreen() const;
    // One attempt within an update pass: false while the parent has not
    // been updated in this frame.
    bool update(const CurrentTime& time, float pointerX, float pointerY);
    // Draws what of the item belongs to the order pass `passValue` holds;
    // true with the next order above it at which the item still draws.
    bool render(StillFrameData& layer, int32_t& passValue, const StillFrameDrawContext& context);
    // The shadow record (when the shadow shows) and the item's own record,
    // moved by the offsets, their alphas multiplied by alphaFactor.
    void submit(StillFrameData& layer, const StillFrameDrawItem& record, float offsetX, float offsetY,
        float alphaFactor) const;
    // What the item holds at run time let go: attachment, textures, text,
    // shadow and the free values.
    void release();
    // Everything back to the values of a new item.
    void reset();
    void clearAttachment() { link = {}; }
    bool attachedToPointer() const { return (link.flags & StillFrameItemLink::POINTER) != 0; }
    bool updated() const { return (flags & FLAG_UPDATED) != 0; }
    // Handlers of this item running now (a handler may raise another).
    int32_t handlerDepth() const { return handlerDepth_; }
    void enterHandler();
    void leaveHandler();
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
    StillFrameColour colour {0.5f, 0.5f, 0.5f, 1.0f};
    int32_t order = 0;
    int32_t postEffect = POST_EFFECT_NONE;
    // How much of the post effect shows: 0 none, 1 all.
    float power = 0.0f;
    StillFrameImageSource image;
    StillFrameImageSource mask;
    StillFrameItemLink link;
    // The drop shadow: offset, size change and colour (alpha 0: none).
    float shadowDx = 1.0f;
    float shadowDy = 1.0f;
    float shadowDw = 0.0f;
    float shadowDh = 0.0f;
    StillFrameColour shadowColour {0.0f, 0.0f, 0.0f, 0.0f};
    // Laid-out text, one quad per glyph; empty for a plain item.
    std::vector<StillFrameItemImage> glyphs;
    // Text: what was set, its font and size, what the layout left.
    StillFrameItemText text;
    // Free values for scripts.
    int32_t tag = 0;
    int32_t state = 0;
    float number = 0.0f;
    std::string word;
    StillFrameItemEffects effect;
    // The scroll position, 0 to 1, stored negated.
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    EventSlots events;

private:
    // A name and variant already loaded load nothing; an empty name is
    // refused; a missing picture is no failure.
    [[nodiscard]] bool loadSource(StillFrameImageSource& source, const char* name, int32_t variant);
    // The device textures of the source; with checkFrames every frame's
    // texture is checked.
    [[nodiscard]] bool allocateSource(StillFrameImageSource& source, bool checkFrames);

    std::string name_;
    uint64_t handle_ = 0;
    TextureManager* textures_ = nullptr;
    int32_t handlerDepth_ = 0;
};

} // namespace kv
