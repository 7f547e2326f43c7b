// A character controller's saved record (its stance inputs, its movement
// encoder, its animator with the target and the animation control, its
// speeds and handler names), read into a character of a model. What was
// read writes back as it reads; then the character lives a few frames as
// the model would run it after a load, is told to stay and is released.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "character/Character.h"
#include "character/ControllerHost.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEvent.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <memory>
#include <string>

namespace kv::fuzz {
namespace {

// A game without a scene: every lookup fails, events are dropped.
class SceneLessControllers final : public ControllerHost {
public:
    bool hasScene() const override { return false; }
    bool nearestWaypoint(const std::string&, const Vector3&, PoseMatrix&) override { return false; }
    bool findWaypoint(const std::string&, PoseMatrix&) override { return false; }
    bool findTrajectoryWaypoint(const std::string&, ControllerWaypoint&) override { return false; }
    uint32_t findModel(const std::string&) override { return 0; }
    bool objectPose(uint32_t, PoseMatrix&) override { return false; }
    bool pathGridReady() override { return false; }
    bool findGridNode(Vector3&) override { return false; }
    void postEvent(const std::string&, ScriptEvent& event) override { event.release(); }
    void logCallSite() override {}
};

std::string characterRecordOf(const Character& character)
{
    MemoryStream out;
    if (character.write(out) < 0)
        __builtin_trap();
    const auto* bytes = reinterpret_cast<const char*>(out.data());
    return bytes ? std::string(bytes, bytes + out.size()) : std::string();
}

CurrentTime characterFuzzFrame()
{
    CurrentTime time;
    time.game.delta = 0.04;
    time.world.delta = 0.04;
    return time;
}

} // namespace

void fuzzCharacterRecord(std::span<const uint8_t> bytes)
{
    ScopedLogger quiet;
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    SceneLessControllers host;
    Model model("keeper", PoseMatrix::identity());
    auto character = std::make_unique<Character>(model, &host, CurrentTime {});
    if (character->read(stream) < 0)
        return;
    // Names cut at their first zero, the held buttons cleared and a
    // non-number eye height forgotten, the record is stable from its first
    // rewrite on.
    const std::string written = characterRecordOf(*character);
    MemoryStream again;
    if (again.write(written.data(), static_cast<int32_t>(written.size())) < 0 || again.setPosition(0) != 0)
        __builtin_trap();
    Character reread(model, &host, CurrentTime {});
    if (reread.read(again) < 0 || characterRecordOf(reread) != written)
        __builtin_trap();

    for (int32_t frame = 0; frame < 3 && !character->releaseRequested(); ++frame)
        (void)character->update(characterFuzzFrame());
    (void)character->getState("movement");
    (void)character->actionDone("open");
    (void)character->stay();
    character->stop();
}

int32_t writeCharacterRecordSeed(DataStream& out)
{
    ScopedLogger quiet;
    SceneLessControllers host;
    Model model("keeper", PoseMatrix::identity());
    Character character(model, &host, CurrentTime {});
    character.setCrouch(true);
    character.flipRun();
    (void)character.setCharacterSpeed(FPS_RUN, 4.5f);
    (void)character.go2waypoint("{door==greeting}", false);
    (void)character.setEvent("onMoveDone", "keeper_arrived");
    (void)character.setEvent("onActionDone", "keeper_greeted");
    character.encoder().addMotion({0.1f, 0.0f, 0.2f}, Quaternion {0.0f, 0.0f, 0.0f, 1.0f});
    return character.write(out);
}

} // namespace kv::fuzz
