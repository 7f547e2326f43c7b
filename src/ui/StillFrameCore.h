// The 2D layer's root: the render core owns it and draws it over the scene;
// the frame updates it and the key routing ends in it. It builds and owns
// the item manager (`StillFrameData`), the log view and the console that
// bring the log onto the screen, and the one text input box.
#pragma once

#include "render/frame/RenderLayer2D.h"
#include "ui/StillFrameSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class CurrentTime;
class IniConfig;
class PathTable;
class ScreenConsole;
class ScreenLogView;
class StillFrameData;
class StillFrameHost;
class UnicodeInputBox;

class StillFrameCore final : public RenderLayer2D {
public:
    StillFrameCore();
    ~StillFrameCore() override;

    void initialize(RenderCore& render) override;
    uint32_t flags() const override { return flags_; }
    void setFlags(uint32_t flags) override { flags_ = flags; }
    bool render(int32_t layer) override;
    bool gatherFrame(StillFramePicture& picture) override;
    void drawGathered(int32_t layer) override;
    [[nodiscard]] bool allocateDevice() override;
    [[nodiscard]] bool restoreDevice() override;
    void releaseDevice() override;
    void clear() override;
    void release() override;
    RenderLayerItem* find(const char* name) override;
    RenderLayerItem* create(const char* name) override;
    void deleteByName(const char* name) override;
    [[nodiscard]] bool drawQuad() override;

    // The console's hooks; console.ini is looked for through `paths` and
    // added to `settings` (neither set: not looked for).
    void readConsoleSettings(const IniConfig& settings) override;
    void readConsoleBackgroundSettings(const IniConfig& settings) override;
    void loadConsoleBackground() override;
    void clearConsole() override;
    void setConsoleSettings(IniConfig* settings, const PathTable* paths);

    // The per-frame step of the items.
    void update(const CurrentTime& time);
    // The 2D layer's key handling, last step of the key routing.
    bool onKey(int32_t key, bool pressed);
    // The game around the layer, handed on to the items' manager.
    void setHost(StillFrameHost* host);
    // None before initialize and after release.
    StillFrameData* data() { return data_.get(); }
    ScreenLogView* logView() { return logView_.get(); }
    ScreenConsole* console() { return console_.get(); }
    // The text input box the window hands keys and typed characters first.
    UnicodeInputBox* textInput() { return textInput_.get(); }

    // Kept for scripts; nothing in the layer reads them.
    bool eventDebug = false;
    std::string onTriggerEnter;
    std::string onTriggerLeave;

private:
    uint32_t flags_ = 0;
    StillFrameHost* host_ = nullptr;
    std::unique_ptr<StillFrameData> data_;
    std::unique_ptr<ScreenLogView> logView_;
    std::unique_ptr<ScreenConsole> console_;
    std::unique_ptr<UnicodeInputBox> textInput_;
    IniConfig* consoleSettings_ = nullptr;
    const PathTable* consolePaths_ = nullptr;
};


} // namespace kv
