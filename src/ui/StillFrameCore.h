// The 2D layer's root: the render core owns it and draws it over the scene;
// the frame updates it and the key routing ends in it. It holds the item
// manager (`StillFrameData`). The console, the text input box and the guide
// book join it with the 2D interface; until then the guide book's document
// and the text input box below are empty stand-ins.
#pragma once

#include "render/frame/RenderLayer2D.h"
#include "ui/StillFrameSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class CurrentTime;
class IniConfig;
class StillFrameData;
class StillFrameHost;

class StillFrameCore final : public RenderLayer2D {
public:
    StillFrameCore();
    ~StillFrameCore() override;

    void initialize(RenderCore& render) override;
    uint32_t flags() const override { return flags_; }
    void setFlags(uint32_t flags) override { flags_ = flags; }
    bool render(int32_t layer) override;
    [[nodiscard]] bool allocateDevice() override;
    [[nodiscard]] bool restoreDevice() override;
    void releaseDevice() override;
    void clear() override;
    void release() override;
    RenderLayerItem* find(const char* name) override;
    RenderLayerItem* create(const char* name) override;
    void deleteByName(const char* name) override;
    [[nodiscard]] bool drawQuad() override;

    // The per-frame step of the items.
    void update(const CurrentTime& time);
    // The 2D layer's key handling, last step of the key routing.
    bool onKey(int32_t key, bool pressed);
    // The game around the layer, handed on to the items' manager.
    void setHost(StillFrameHost* host);
    // None before initialize and after release.
    StillFrameData* data() { return data_.get(); }

    // Kept for scripts; nothing in the layer reads them.
    bool eventDebug = false;
    std::string onTriggerEnter;
    std::string onTriggerLeave;

private:
    uint32_t flags_ = 0;
    StillFrameHost* host_ = nullptr;
    std::unique_ptr<StillFrameData> data_;
};

class XmlData {
public:
    void clear() {}
};

class UnicodeInputBox {
public:
    bool onKey(int32_t key, bool pressed) { (void)key; (void)pressed; return false; }
    bool onChar(char16_t character) { (void)character; return false; }
};


} // namespace kv
