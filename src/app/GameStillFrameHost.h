// What the 2D layer asks of the game: the camera mode's input class, the
// virtual pointer, the desktop's button swap, the script engine, the game
// clock and the video settings.
#pragma once

#include "platform/input/MouseButtonSwap.h"
#include "app/GameStillFrameParticles.h"
#include "ui/StillFrameHost.h"

#include <memory>

namespace kv {

class GameCommands;
class InputCore;
class ScriptContext;
class TimeCore;
class VideoCore;

class GameStillFrameHost final : public StillFrameHost {
public:
    // `buttons` answers whether the desktop swaps the mouse buttons; none
    // asks the desktop itself.
    GameStillFrameHost(GameCommands& commands, InputCore& input, ScriptContext& scripts, TimeCore& clocks,
        VideoCore& video, const platform::MouseButtonSwap* buttons = nullptr);

    int32_t inputClass() const override;
    int32_t cameraMode() const override;
    float cursorX() const override;
    float cursorY() const override;
    // Asked again on every button, so a changed setting counts at once.
    bool mouseButtonsSwapped() const override { return buttons_->swapped(); }
    CurrentTime currentTime() const override;
    lua_State* scriptState() const override;
    bool eventsBlocked() const override;
    void printCallSite() override;
    bool lowDetail() const override;
    bool blurEnabled() const override;
    int32_t textureQuality() const override { return 0; }

    // Models of the current scene and the pointer's limits
    // (GameStillFrameHostWorld.cpp).
    uint32_t findModel(const char* name) override;
    int32_t findActionItem(uint32_t model, const char* action) override;
    StillFrameModelPoint actionItemPoint(uint32_t model, int32_t item, float& x, float& y) override;
    void setPointerLimits(float minX, float minY, float maxX, float maxY) override;

    // Items' particle effects, once the renderer is there; the layer's items
    // must let their effects go before this host goes
    // (GameStillFrameHostParticles.cpp).
    void setParticles(std::unique_ptr<GameStillFrameParticles> particles) { particles_ = std::move(particles); }
    std::unique_ptr<StillFrameParticleSystem> createParticle(const std::string& effect,
        const std::string& itemName) override;
    uint32_t particleRandom() override;
    float particleUnit() override;

    // The text input box's script calls (GameStillFrameHostScripts.cpp).
    void addScriptEvent(const char* function, const char* source) override;
    bool callScriptTest(const char* function) override;

private:
    GameCommands& commands_;
    InputCore& input_;
    ScriptContext& scripts_;
    TimeCore& clocks_;
    VideoCore& video_;
    std::unique_ptr<platform::MouseButtonSwap> desktopButtons_;
    const platform::MouseButtonSwap* buttons_ = nullptr;
    std::unique_ptr<GameStillFrameParticles> particles_;
};

} // namespace kv
