// Saved games: the file with its screenshot, state block and footer, and the
// records the state block carries.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/script/EventSlots.h"
#include "core/script/StringPair.h"
#include "core/session/SaveFile.h"
#include "core/session/SaveGame.h"
#include "core/stream/FileStream.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/timer/TimerCore.h"

namespace kv::fuzz {
namespace {

constexpr int32_t FRAMES = 3;
constexpr double FRAME_SECONDS = 1.0 / 60.0;
// The main loop's fixed sub-steps at the default minimum simulation rate.
constexpr double SIMULATION_STEP = 1.0 / 30.0;

} // namespace

void fuzzSaveFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const auto file = FileStream::openRead(input.file("save.jpg"));
    if (!file)
        return;
    // The save listing reads the footer alone; loading reads everything.
    std::u16string listed;
    (void)SaveFile::checkFooter(*file, listed);
    if (file->setPosition(0) != 0)
        return;
    SaveHeader header;
    MemoryStream state;
    std::u16string displayName;
    (void)SaveFile::readSave(*file, header, state, &displayName);
}

void fuzzSavedSession(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    SaveGame session;
    MemoryStream stream = input.stream();
    if (session.read(stream) < 0)
        return;
    (void)session.currentSceneLink();
    MemoryStream saved;
    (void)session.write(saved);
}

void fuzzSavedTimers(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    TimerCore timers;
    MemoryStream stream = input.stream();
    if (timers.read(stream) < 0)
        return;
    // The frames after a load: timers count, fire (without handlers here)
    // and end.
    CurrentTime frame;
    frame.game.delta = FRAME_SECONDS;
    frame.real.delta = FRAME_SECONDS;
    for (int32_t i = 0; i < FRAMES; ++i)
        timers.update(frame);
    MemoryStream saved;
    (void)timers.write(saved);
}

void fuzzSavedClocks(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    platform::FakeClock clock;
    TimeCore clocks(clock);
    MemoryStream stream = input.stream();
    if (clocks.read(stream) < 0)
        return;
    // The frames after a load: every clock advances, and the frame is cut
    // into the main loop's sub-steps.
    for (int32_t i = 0; i < FRAMES; ++i) {
        clock.advanceSeconds(FRAME_SECONDS);
        clocks.advance();
        CurrentTime step(clocks, -1.0);
        step.split(SIMULATION_STEP, 1.0);
        while (step.nextStep()) {
        }
    }
    MemoryStream saved;
    (void)clocks.write(saved);
}

void fuzzSavedScriptState(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    StringPair trigger;
    EventSlots worldEvents;
    if (readStringPair(trigger, stream) < 0 || worldEvents.read(stream) < 0)
        return;
    MemoryStream saved;
    (void)writeStringPair(trigger, saved);
    (void)worldEvents.write(saved);
}

} // namespace kv::fuzz
