// The boat controller's saved record, as the controller record target's
// kind 2: read into a boat on a small floor of path cells, written back, and
// swum on for a few updates.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "character/BoatControl.h"
#include "character/ControllerHost.h"
#include "character/PathGrid.h"
#include "character/PathObject.h"
#include "core/math/MathFields.h"
#include "core/script/ScriptEvent.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <cstring>
#include <map>
#include <memory>

namespace kv::fuzz {

namespace {

// The controller record target's kind of a boat's record.
constexpr int32_t BOAT_CONTROLLER_RECORD_KIND = 2;

// A floor of 8 x 8 cells of size 1, every cell linked to its neighbours.
PathGrid boatFuzzFloor()
{
    PathGrid grid;
    grid.cellSize = 1.0f;
    constexpr int32_t SIDE = 8;
    for (int32_t r = 0; r < SIDE; ++r) {
        PathGrid::Row row;
        for (int32_t c = 0; c < SIDE; ++c) {
            PathGridCell cell;
            cell.column = static_cast<int16_t>(c);
            cell.prevRowLink = static_cast<int16_t>(r > 0 ? c : -1);
            cell.nextRowLink = static_cast<int16_t>(r + 1 < SIDE ? c : -1);
            cell.sideLinks = static_cast<uint8_t>((c > 0 ? 0x10 : 0) | (c + 1 < SIDE ? 0x01 : 0));
            row.push_back(cell);
        }
        grid.rows.push_back(row);
    }
    return grid;
}

PoseMatrix boatFuzzPose(float x, float z)
{
    PoseMatrix pose;
    pose.origin = {x, 0.0f, z};
    return pose;
}

// A scene of one waypoint, "buoy", whose path objects lie on the floor; any
// link the record names finds the boat's own path object or nothing.
class BoatFuzzHost final : public ControllerHost {
public:
    explicit BoatFuzzHost(PathGrid& grid) : grid_(grid) {}

    bool hasScene() const override { return true; }
    bool nearestWaypoint(const std::string& name, const Vector3&, PoseMatrix& pose) override
    {
        return findWaypoint(name, pose);
    }
    bool findWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        if (name != "buoy")
            return false;
        pose = boatFuzzPose(5.5f, 2.5f);
        return true;
    }
    bool findTrajectoryWaypoint(const std::string&, ControllerWaypoint&) override { return false; }
    uint32_t findModel(const std::string&) override { return 0; }
    bool objectPose(uint32_t, PoseMatrix&) override { return false; }
    bool pathGridReady() override { return true; }
    bool findGridNode(Vector3&) override { return true; }
    void postEvent(const std::string&, ScriptEvent& event) override { event.release(); }
    void logCallSite() override {}
    uint32_t createPathObject(const std::string& name) override
    {
        const uint32_t link = next_++;
        paths_[link] = std::make_unique<PathObject>(grid_, name);
        return link;
    }
    PathObject* pathObject(uint32_t link) override
    {
        const auto found = paths_.find(link);
        return found == paths_.end() ? nullptr : found->second.get();
    }
    bool deletePathObject(uint32_t link) override { return paths_.erase(link) != 0; }

private:
    PathGrid& grid_;
    std::map<uint32_t, std::unique_ptr<PathObject>> paths_;
    uint32_t next_ = 1;
};

} // namespace

void fuzzBoatControllerRecord(DataStream& stream)
{
    PathGrid grid = boatFuzzFloor();
    BoatFuzzHost host(grid);
    Model boat("boat", boatFuzzPose(1.5f, 2.5f));
    CurrentTime now;
    BoatControl control(boat, &host, now);
    const int32_t read = control.read(stream);
    if (read < 0)
        return;
    // Written back it reads the same. (Not byte for byte against the input:
    // a stored name ends at its first zero, so bytes after it do not come
    // back.)
    MemoryStream written;
    const int32_t size = control.write(written);
    if (size < 0 || size > read || written.setPosition(0) != 0)
        __builtin_trap();
    BoatControl again(boat, &host, now);
    MemoryStream rewritten;
    if (again.read(written) != size || again.write(rewritten) != size ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(size)) != 0)
        __builtin_trap();
    // It swims on from what was read, as a restored game would.
    for (int32_t step = 0; step < 4 && !control.releaseRequested(); ++step) {
        now.game.time += 0.1;
        now.game.delta = 0.1;
        (void)control.update(now);
    }
    PoseMatrix eye;
    (void)control.eyeGet(eye);
    (void)control.getState("movement");
    (void)control.actionDone("greeting");
}

int32_t writeBoatControllerSeed(DataStream& out)
{
    PathGrid grid = boatFuzzFloor();
    BoatFuzzHost host(grid);
    Model boat("boat", boatFuzzPose(1.5f, 2.5f));
    CurrentTime now;
    BoatControl control(boat, &host, now);
    if (!control.go2waypoint("{buoy==greeting}", false) || !control.setEvent("onmovedone", "moved"))
        return -1;
    (void)control.setEvent("onactiondone", "acted");
    control.flipRun();
    control.setCrouch(true);
    now.game.time += 0.1;
    now.game.delta = 0.1;
    (void)control.update(now);
    FieldWriter fields(out);
    fields(BOAT_CONTROLLER_RECORD_KIND).record(control);
    return fields.result();
}

int32_t writeIdleBoatControllerSeed(DataStream& out)
{
    Model boat("boat", boatFuzzPose(1.5f, 2.5f));
    CurrentTime now;
    BoatControl control(boat, nullptr, now);
    (void)control.setEvent("onbeforemovedone", "near");
    FieldWriter fields(out);
    fields(BOAT_CONTROLLER_RECORD_KIND).record(control);
    return fields.result();
}

} // namespace kv::fuzz
