// A game whose packages hold Ogg Vorbis sounds written by the sound writer,
// and a sound core started on a device over the null output, so the tests
// pull what the mixer makes.
#pragma once

#include "core/script/EventSlots.h"
#include "core/settings/IniConfig.h"
#include "core/time/CurrentTime.h"
#include "kvsound/SoundWriter.h"
#include "platform/audio/NullAudioOutput.h"
#include "sound/SoundCore.h"
#include "sound/SoundHost.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

class ScriptVariable;

namespace test {

// The resource rules: one group per channel folder.
inline constexpr const char* SOUND_RULES = "[sound#.pak]\n"
                                           "effect.ogg >> effect\n"
                                           "voice.ogg >> voice\n"
                                           "ambient.ogg >> ambient\n"
                                           "music.ogg >> music\n"
                                           "junk.ogg >> junk\n";

class TestSoundHost final : public SoundHost {
public:
    std::string currentSceneName() const override { return scene; }
    ScriptVariable* globalVariables() override { return globals; }
    bool listenerPose(SoundListenerPose& out) override
    {
        out = pose;
        return hasPose;
    }
    uint32_t stateFlags() const override
    {
        // Tests make the sound thread meet an exception here.
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("state word unreadable");
        }
        return flags;
    }
    bool scriptEventsBlocked() const override { return eventsBlocked; }
    void setScriptEventsBlocked(bool blocked) override { eventsBlocked = blocked; }
    void dispatchScriptEvents() override { ++dispatches; }

    std::string scene = "harbour";
    bool eventsBlocked = false;
    int dispatches = 0;
    ScriptVariable* globals = nullptr;
    SoundListenerPose pose;
    bool hasPose = false;
    uint32_t flags = 0;
    mutable std::atomic<int> throwsLeft{0};
};

class SoundFixture : public ::testing::Test {
protected:
    SoundFixture() : game_(SOUND_RULES) {}

    // Writes `sound` as "<folder>/<name>.ogg" of the game's sources.
    void addSound(const std::string& folder, const std::string& name, const PcmSound& sound);
    // Writes arbitrary bytes as an ".ogg" file.
    void addBytes(const std::string& folder, const std::string& name, const std::string& bytes);
    // Builds the packages and opens them; then makes the sound core.
    void openGame(const std::string& settingsText = "");
    // Starts the core on the null output.
    void startSound();
    // Starts it with its sound thread held back for the rest of the test:
    // the test services the sources itself, at the game times it chooses,
    // and reads the buffers while nothing else changes them.
    void startSoundServicedByHand();

    bool logged(const std::string& text);
    int countLogged(const std::string& text);
    // Pulls `seconds` of output.
    std::vector<int16_t> pull(double seconds) { return output_ ? output_->pullSeconds(seconds) : std::vector<int16_t>(); }

    PackageGame game_;
    IniConfig settings_;
    TestSoundHost host_;
    platform::NullAudioOutput* output_ = nullptr;
    std::unique_ptr<SoundCore> sound_;
    // Let go before the core, whose end waits for its thread.
    std::unique_lock<SpinLock> soundThreadHeld_;
};

// The root mean square of pulled samples, 0 for none.
double rootMeanSquare(const std::vector<int16_t>& samples);

// What vorbisfile itself decodes from the bytes, as 16-bit little-endian PCM.
std::vector<int16_t> decodePcm(const std::vector<uint8_t>& bytes);

// A script that makes three playing effects, first, middle and last, in that
// order through the sound manager's `create` method (gCreate for global
// sounds, create for the scene's), and two onStop handlers for them:
// delete_first deletes 'first' through `remove`, create_twenty makes made1 to
// made20 through `create`.
inline std::string playingEffectsScript(const std::string& create, const std::string& remove)
{
    return "function delete_first(s) soundManager:" + remove + "(SoundManager.Effect, 'first') end\n"
           "function create_twenty(s)\n"
           "    for i = 1, 20 do soundManager:" + create + "(SoundManager.Effect, 'made' .. i, 'click') end\n"
           "end\n"
           "for _, name in ipairs({'first', 'middle', 'last'}) do\n"
           "    _G[name] = soundManager:" + create + "(SoundManager.Effect, name, 'click')\n"
           "    assert(_G[name]:play())\n"
           "end\n";
}

// Gives the script's sound `sound` the onStop handler `handler`.
inline std::string onStopHandlerScript(const std::string& sound, const std::string& handler)
{
    return "assert(" + sound + ":setEvent(" + std::to_string(S_EVENT_ON_STOP) + ", '" + handler + "'))";
}

// A frame whose three clocks all advance by `delta` seconds.
inline CurrentTime frameOf(double delta)
{
    CurrentTime time;
    time.game.delta = delta;
    time.world.delta = delta;
    time.real.delta = delta;
    return time;
}

} // namespace test
} // namespace kv
