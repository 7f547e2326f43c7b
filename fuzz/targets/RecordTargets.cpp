// Two records of a saved game read by themselves: the input core's (the rigs,
// the cursor, the pointer movement and the 73 virtual buttons with their
// texts) and a sound's (its 3D parameters, flags, volume, name, the fade
// envelope of its BlenderHeader and its event handlers). Each is then used
// the way the frames after a load use it, and saved again.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/math/PoseMatrix.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "input/InputCore.h"
#include "input/InputHost.h"
#include "platform/input/FakeInputSystem.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/SoundSource.h"

#include <memory>

namespace kv::fuzz {
namespace {

constexpr int32_t RECORD_FRAMES = 3;
constexpr double RECORD_FRAME_SECONDS = 1.0 / 60.0;

CurrentTime recordFrame()
{
    CurrentTime time;
    time.game.delta = RECORD_FRAME_SECONDS;
    time.world.delta = RECORD_FRAME_SECONDS;
    time.real.delta = RECORD_FRAME_SECONDS;
    return time;
}

// A game in a scene without a window: keys and texts go nowhere.
class QuietInputHost final : public InputHost {
public:
    int32_t effectiveCameraMode() const override { return 0; }
    bool hasScene() const override { return true; }
    bool loading() const override { return false; }
    bool currentCameraPose(PoseMatrix& pose) override
    {
        pose = PoseMatrix::identity();
        return true;
    }
    InputModelController* mainController() override { return nullptr; }
    MainCharacterLink mainCharacter(Vector3&) override { return MainCharacterLink::NONE; }
    bool dispatchKey(int32_t, bool) override { return false; }
    void postEventText(const std::string&) override {}
    void runScript(const char*) override {}
    int32_t cameraRoute() override { return 0; }
    platform::Window* window() override { return nullptr; }
    bool fullScreen() const override { return false; }
    platform::ScreenSize displayMode() const override { return {1024, 768}; }
    void createCursor(const std::string&) override {}
    void updateCursor() override {}
    void showCursor(bool) override {}
    CurrentTime now() const override { return recordFrame(); }
    void sleepMilliseconds(int32_t) override {}
    bool resourceLog() const override { return false; }
};

} // namespace

void fuzzSavedInput(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    platform::FakeInputSystem devices;
    QuietInputHost host;
    InputCore core(devices.opener());
    core.setHost(&host);
    MemoryStream stream = input.stream();
    if (core.read(stream) < 0)
        return;
    for (int32_t i = 0; i < RECORD_FRAMES; ++i)
        core.update(recordFrame());
    MemoryStream saved;
    (void)core.write(saved);
}

void fuzzSavedSound(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    // No device: a restored sound that asks to play again is refused the way
    // a game without sound refuses it, and nothing is decoded.
    SpinLock lock(1);
    SoundContext context(lock);
    SoundSource source(context, SOUND_CHANNEL_EFFECT, "fuzz", "fuzz");
    Sound sound(context, source, "fuzz", false, true);
    MemoryStream stream = input.stream();
    if (sound.read(stream) < 0)
        return;
    for (int32_t i = 0; i < RECORD_FRAMES; ++i)
        (void)sound.simulate(recordFrame(), SOUND_SIMULATE_FORCE_ALLOCATION);
    (void)sound.updateVolume();
    MemoryStream saved;
    (void)sound.write(saved);
}

int32_t writeSavedInputSeed(DataStream& out)
{
    platform::FakeInputSystem devices;
    QuietInputHost host;
    InputCore core(devices.opener());
    core.setHost(&host);
    InputVirtualDevices& virtualDevices = core.virtualDevices();
    virtualDevices.cursor().set(300.0f, 200.0f);
    virtualDevices.cursor().minX = 10.0f;
    virtualDevices.cursor().maxY = 700.0f;
    virtualDevices.keys().setText(0, "demo_action");
    virtualDevices.keys().setOnCatch("demo_caught");
    virtualDevices.keys().values[3].action0 = 17;
    core.characterRig().distance = 2.5f;
    return core.write(out);
}

int32_t writeSavedSoundSeed(DataStream& out)
{
    SpinLock lock(1);
    SoundContext context(lock);
    SoundSource source(context, SOUND_CHANNEL_EFFECT, "bell", "bell");
    Sound sound(context, source, "harbour_bell", true, true);
    (void)sound.setPosition({4.0f, 1.0f, -2.0f}, false);
    (void)sound.script().setEvent(S_EVENT_ON_PLAY, "bell_rings");
    (void)sound.script().setEvent(S_EVENT_ON_STOP, "bell_stops");
    sound.startBlend(0.5, 1.0);
    return sound.write(out);
}

} // namespace kv::fuzz
