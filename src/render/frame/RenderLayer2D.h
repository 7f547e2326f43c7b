// The 2D layer as the renderer sees it: drawn over the scene in two layers
// (1 the effect layer, 0 the interface), with device objects made, restored
// and released around every device, and items the renderer itself shows
// (the splash screen). The 2D interface implements it; the render core owns
// it from its construction.
#pragma once

#include <cstdint>

namespace kv {

class IniConfig;
class RenderCore;
class StillFramePicture;

// An item of the layer as the renderer places one.
class RenderLayerItem {
public:
    // The image bits (video, animated texture) the renderer clears on the
    // items it places, so that they show plain textures.
    static constexpr uint32_t PLACED_CLEAR_FLAGS = 0xC;

    virtual void setRectangle(float x, float y, float width, float height) = 0;
    virtual void setColour(float red, float green, float blue, float alpha) = 0;
    // Clears bits `bits` of the item's image flags.
    virtual void clearFlags(uint32_t bits) = 0;
    // Items draw in ascending order.
    virtual void setOrder(int32_t order) = 0;
    // The image source's flag bits `set` set, then `clear` cleared.
    virtual void setImageFlags(uint32_t set, uint32_t clear) = 0;
    // The image by texture name; false (logged) when it cannot be loaded.
    [[nodiscard]] virtual bool loadImage(const char* name) = 0;

protected:
    ~RenderLayerItem() = default;
};

class RenderLayer2D {
public:
    static constexpr uint32_t FLAG_INITIALIZED = 0x1;
    static constexpr uint32_t FLAG_DEVICE_OBJECTS = 0x2;
    static constexpr uint32_t FLAG_TEXTURES_RESTORED = 0x4;

    virtual ~RenderLayer2D() = default;

    // Builds the layer's members on the renderer that owns it.
    virtual void initialize(RenderCore& render) = 0;
    virtual uint32_t flags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    // Draws the visible items of one layer.
    virtual bool render(int32_t layer) = 0;
    // Gathers what both layers draw this frame (the effect layer, then the
    // interface) into `picture` without drawing, before the scene begins;
    // drawGathered then draws it. False, with nothing gathered, when the
    // layer cannot vouch that its picture is all in the records: something
    // of it draws at once while it is gathered (a particle effect) or
    // changes on its own (a video, an animated texture); render draws such
    // a frame. Gathering has effects (scrolling frames move on), so it runs
    // once a frame.
    virtual bool gatherFrame(StillFramePicture&) { return false; }
    // Draws one layer of what gatherFrame gathered, as render would have.
    virtual void drawGathered(int32_t layer) { (void)render(layer); }
    [[nodiscard]] virtual bool allocateDevice() = 0;
    [[nodiscard]] virtual bool restoreDevice() = 0;
    virtual void releaseDevice() = 0;
    // Deletes every item.
    virtual void clear() = 0;
    // The layer's members go, before the renderer's.
    virtual void release() = 0;

    virtual RenderLayerItem* find(const char* name) = 0;
    // A new item; none when the name is taken.
    virtual RenderLayerItem* create(const char* name) = 0;
    virtual void deleteByName(const char* name) = 0;
    // The unit quad (corners +-0.5, texture coordinates from 0 to 1) drawn
    // with the current programs and states: the full-screen passes of
    // post-processing. False when the layer has no device objects.
    [[nodiscard]] virtual bool drawQuad() = 0;

    // The on-screen console the layer keeps: its text settings, then its
    // background's, read with the renderer's; its background imported when
    // the device is made; its items let go with the renderer's data.
    virtual void readConsoleSettings(const IniConfig&) {}
    virtual void readConsoleBackgroundSettings(const IniConfig&) {}
    virtual void loadConsoleBackground() {}
    virtual void clearConsole() {}
};

} // namespace kv
