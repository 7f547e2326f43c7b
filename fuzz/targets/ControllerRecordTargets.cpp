// The controllers' saved records. The input's first int32 says whose record
// follows: 0 target slots (one after the other to the input's end), 1 a
// character controller (the character record target's run), 2 a boat
// (BoatRecordTargets.cpp), 3 a position controller. What was read writes
// back as it reads, reads back to the same record, and then runs as the
// frames after a load run it.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "character/ControllerHost.h"
#include "character/ControllerTarget.h"
#include "character/ControllerTargetKinds.h"
#include "character/PositionController.h"
#include "core/script/ScriptEvent.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kv::fuzz {
namespace {

// Takes the kind off the input and hands the rest to one of four runs; target slots and position
// records are run here against a scripted scene, the other two go to their own targets. Input that
// a reader refuses ends the run quietly, while input that was accepted and then breaks a rule
// traps. The round trip compares the first rewrite with the second, never with the input, so a
// reader may normalise what it takes. The seed writers at the end lay out the same form, kind
// first, through the controllers' own writers.
constexpr int32_t CONTROLLER_RECORD_TARGETS = 0;
constexpr int32_t CONTROLLER_RECORD_CHARACTER = 1;
// Must stay equal to the kind the boat target's seed writers put in front of their records, since
// that file declares its own constant.
constexpr int32_t CONTROLLER_RECORD_BOAT = 2;
constexpr int32_t CONTROLLER_RECORD_POSITION = 3;

// A scene with a waypoint "gate", its aim "aim_gate", a trajectory "quay" of
// four points, a model "keeper" (link 7) and a grid everywhere right of x 0.
class FuzzControllerHost final : public ControllerHost {
public:
    bool hasScene() const override { return true; }
    bool nearestWaypoint(const std::string& name, const Vector3&, PoseMatrix& pose) override
    {
        return findWaypoint(name, pose);
    }
    bool findWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        if (name != "gate" && name != "aim_gate" && name != "quay")
            return false;
        pose = PoseMatrix::translation({name == "gate" ? 3.0f : 1.0f, 0.0f, 2.0f});
        return true;
    }
    // Succeeds for all three waypoint names and fills the points for each, but only "quay" is
    // marked as carrying a trajectory.
    bool findTrajectoryWaypoint(const std::string& name, ControllerWaypoint& waypoint) override
    {
        if (!findWaypoint(name, waypoint.pose))
            return false;
        waypoint.carriesTrajectory = name == "quay";
        waypoint.points = {{2.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 2.0f}, {4.0f, 0.0f, 3.0f}, {5.0f, 0.0f, 3.0f}};
        return true;
    }
    // Link 0 stands for no model; objectPose refuses it along with every other link but 7.
    uint32_t findModel(const std::string& name) override { return name == "keeper" ? 7 : 0; }
    bool objectPose(uint32_t link, PoseMatrix& pose) override
    {
        if (link != 7)
            return false;
        pose = PoseMatrix::translation({9.0f, 0.0f, 1.0f});
        return true;
    }
    bool pathGridReady() override { return true; }
    // Leaves the position as it came, so a point is either accepted where it is or refused; x of
    // exactly 0 is refused.
    bool findGridNode(Vector3& position) override { return position.x > 0.0f; }
    void postEvent(const std::string&, ScriptEvent& event) override { event.release(); }
    void logCallSite() override {}
};

template <typename Write>
std::string controllerBytesOf(Write write)
{
    MemoryStream out;
    if (write(out) < 0)
        __builtin_trap();
    // An empty stream may have no buffer, and a string must not be built from a null pointer.
    const auto* bytes = reinterpret_cast<const char*>(out.data());
    return bytes ? std::string(bytes, bytes + out.size()) : std::string();
}

MemoryStream controllerStreamOf(const std::string& bytes)
{
    MemoryStream stream;
    // Writing leaves the position at the end, so without the rewind the reader would find nothing
    // to read.
    if (stream.write(bytes.data(), static_cast<int32_t>(bytes.size())) < 0 || stream.setPosition(0) != 0)
        __builtin_trap();
    return stream;
}

// Sets the game clock alone; the delta stays 0.5 however far apart the callers place their frames.
CurrentTime controllerFrame(double at)
{
    CurrentTime time;
    time.game.time = at;
    time.game.delta = 0.5;
    return time;
}

// The results are dropped because only a fault counts here. The aim, points and run flag are kept
// across frames, so each call starts from what the last one left.
void runTarget(ControllerTarget& target)
{
    const PoseMatrix here = PoseMatrix::translation({1.0f, 0.0f, 1.0f});
    PoseMatrix aim;
    std::vector<Vector3> points;
    bool run = false;
    // Six frames give every pairing of the two flags: both set on frame 0, only evaluate's on 2
    // and 4, only adjustGoal's on 3, neither on 1 and 5.
    for (int32_t frame = 0; frame < 6; ++frame) {
        (void)target.evaluate(controllerFrame(1.0 + frame), aim, here, here, frame % 2 == 0);
        (void)target.planPath(points, here, {}, aim, 40.0f, 35.0f);
        (void)target.updateRun(here, run);
        (void)target.adjustGoal(aim, here, frame % 3 == 0);
    }
    (void)target.getName();
    (void)target.getSourceText();
    (void)target.getAction();
    (void)target.isPending();
}

void fuzzTargetSlots(MemoryStream& stream, FuzzControllerHost& host)
{
    // There is no slot count: the loop ends when the stream is used up or a slot is refused, and
    // slots before a refused one have already been run.
    while (stream.tell() < stream.size()) {
        std::unique_ptr<ControllerTarget> target;
        if (readControllerTarget(stream, target, &host) < 0)
            return;
        const std::string written = controllerBytesOf(
            [&](DataStream& out) { return writeControllerTarget(out, target.get()); });
        MemoryStream again = controllerStreamOf(written);
        std::unique_ptr<ControllerTarget> reread;
        if (readControllerTarget(again, reread, &host) < 0 ||
            controllerBytesOf([&](DataStream& out) { return writeControllerTarget(out, reread.get()); }) != written)
            __builtin_trap();
        // A slot can hold no target. It still goes through the round trip above, but there is
        // nothing to run.
        if (target)
            runTarget(*target);
    }
}

// The order matters: the record is checked and rewritten before any update, as moving the
// controller would change the state being compared.
void fuzzPosition(MemoryStream& stream, FuzzControllerHost& host)
{
    Model model("telescope", PoseMatrix::identity());
    PositionController controller(model, &host, controllerFrame(1.0));
    if (controller.read(stream) < 0)
        return;
    // What a read controller places the model with must be numbers.
    const PoseMatrix& base = controller.basePose();
    // Seven vectors, 21 numbers in all; a NaN or an infinity in one of them traps, so read has to
    // refuse such records itself.
    for (const Vector3& v : {base.rotation.row[0], base.rotation.row[1], base.rotation.row[2], base.origin,
             controller.limits(), controller.rawOffset(), controller.offset()})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            __builtin_trap();
    const std::string written = controllerBytesOf([&](DataStream& out) { return controller.write(out); });
    // The second controller sits on a model of another name, so the bytes must match without help
    // from the model.
    Model other("other", PoseMatrix::identity());
    PositionController reread(other, &host, controllerFrame(1.0));
    MemoryStream again = controllerStreamOf(written);
    if (reread.read(again) < 0 ||
        controllerBytesOf([&](DataStream& out) { return reread.write(out); }) != written)
        __builtin_trap();
    controller.setMoveRight(true);
    controller.setMoveBack(true);
    for (int32_t frame = 0; frame < 4; ++frame)
        (void)controller.update(controllerFrame(2.0 + frame));
    // After frames at times 2 to 5 the limits drop to zero, so the last update meets an offset
    // that may already lie outside them.
    controller.setLimits({0.0f, 0.0f, 0.0f});
    (void)controller.update(controllerFrame(7.0));
    controller.stop();
}

} // namespace

void fuzzControllerRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    FieldReader fields(stream, "controller record kind");
    int32_t kind = -1;
    fields(kind);
    // Past this check the input is known to hold the four bytes of the kind, which the subspan
    // below relies on. An unknown kind matches no branch and does nothing.
    if (fields.failed())
        return;
    FuzzControllerHost host;
    if (kind == CONTROLLER_RECORD_TARGETS)
        fuzzTargetSlots(stream, host);
    else if (kind == CONTROLLER_RECORD_CHARACTER)
        fuzzCharacterRecord(bytes.subspan(sizeof(int32_t)));
    else if (kind == CONTROLLER_RECORD_POSITION)
        fuzzPosition(stream, host);
    else if (kind == CONTROLLER_RECORD_BOAT)
        fuzzBoatControllerRecord(stream);
}

int32_t writeControllerTargetsSeed(DataStream& out)
{
    // Declared before the targets so that it outlives them, as they are made with a pointer to it.
    FuzzControllerHost host;
    FieldWriter fields(out);
    fields(CONTROLLER_RECORD_TARGETS);
    std::vector<std::unique_ptr<ControllerTarget>> targets;
    targets.push_back(makeWaypointTarget("{gate==greeting}", &host));
    targets.push_back(makeWaypointTarget("a;gate,quay", &host));
    auto world = std::make_unique<WorldTarget>(&host);
    world->pose = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    targets.push_back(std::move(world));
    auto local = std::make_unique<LocalTarget>(&host);
    local->value = 2;
    targets.push_back(std::move(local));
    targets.push_back(makeFollowTarget("keeper", 1.0f, 2.0f, &host));
    targets.push_back(makeTrajectoryTarget("quay", true, &host));
    targets.push_back(makeDirectWaypointTarget("gate", &host));
    // An empty slot, so that the seed also covers the case of no target.
    targets.push_back(nullptr);
    for (const auto& target : targets)
        fields.part([&](DataStream& stream) { return writeControllerTarget(stream, target.get()); });
    return fields.result();
}

int32_t writePositionControllerSeed(DataStream& out)
{
    FuzzControllerHost host;
    Model model("telescope", PoseMatrix::translation({2.0f, 1.0f, 0.0f}));
    PositionController controller(model, &host, controllerFrame(1.0));
    controller.setLimits({1.0f, 0.5f, 0.0f});
    controller.setMoveRight(true);
    // The controller starts at time 1.0 and is updated at 1.5, 2.5 and 3.5 with the move held, so
    // the record is taken in mid-movement, before stop.
    for (int32_t frame = 0; frame < 3; ++frame)
        (void)controller.update(controllerFrame(1.5 + frame));
    FieldWriter fields(out);
    fields(CONTROLLER_RECORD_POSITION).record(controller);
    controller.stop();
    return fields.result();
}

int32_t writeCharacterControllerSeed(DataStream& out)
{
    FieldWriter fields(out);
    fields(CONTROLLER_RECORD_CHARACTER);
    // The character's seed writer puts no kind of its own in front, so it is written above, where
    // fuzzControllerRecord strips it again.
    fields.part([](DataStream& stream) { return writeCharacterRecordSeed(stream); });
    return fields.result();
}

} // namespace kv::fuzz
