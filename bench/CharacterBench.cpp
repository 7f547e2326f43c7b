// Characters' frames: a hundred idle characters updated once each (the
// cost every controlled model pays when it walks nowhere), and one
// following another to the far end of a corridor 400 cells long, whose line
// holds about 2,000 points: each frame it steers along the line and every
// 2 s of game time it plans the whole path again to where the followed one
// now is.
#include "character/Character.h"
#include "character/CharacterHost.h"
#include "character/CharacterSettings.h"
#include "character/ControllerHost.h"
#include "character/ControllerTarget.h"
#include "character/NavigationSettings.h"
#include "character/PathGrid.h"
#include "character/PathObject.h"
#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace kv {
namespace {

constexpr int32_t CORRIDOR_CELLS = 400;
constexpr int32_t CORRIDOR_ROWS = 3;
constexpr double CHARACTER_FRAME = 0.04;

PathGrid corridor()
{
    PathGrid grid;
    grid.cellSize = 1.0f;
    for (int32_t r = 0; r < CORRIDOR_ROWS; ++r) {
        PathGrid::Row row;
        for (int32_t c = 0; c < CORRIDOR_CELLS; ++c) {
            PathGridCell cell;
            cell.column = static_cast<int16_t>(c);
            cell.prevRowLink = static_cast<int16_t>(r > 0 ? c : -1);
            cell.nextRowLink = static_cast<int16_t>(r + 1 < CORRIDOR_ROWS ? c : -1);
            cell.sideLinks = static_cast<uint8_t>((c > 0 ? 0x10 : 0) | (c + 1 < CORRIDOR_CELLS ? 0x01 : 0));
            row.push_back(cell);
        }
        grid.rows.push_back(row);
    }
    return grid;
}

// One followed model at a pose the benchmark moves; every point is open
// ground.
class CorridorControllers final : public ControllerHost {
public:
    bool hasScene() const override { return true; }
    bool nearestWaypoint(const std::string&, const Vector3&, PoseMatrix&) override { return false; }
    bool findWaypoint(const std::string&, PoseMatrix&) override { return false; }
    bool findTrajectoryWaypoint(const std::string&, ControllerWaypoint&) override { return false; }
    uint32_t findModel(const std::string&) override { return 1; }
    bool objectPose(uint32_t, PoseMatrix& pose) override
    {
        pose = followed;
        return true;
    }
    bool pathGridReady() override { return true; }
    bool findGridNode(Vector3&) override { return true; }
    void postEvent(const std::string&, ScriptEvent& event) override { event.release(); }
    void logCallSite() override {}

    PoseMatrix followed = PoseMatrix::identity();
};

// Path objects on the corridor, by link.
class CorridorCharacters final : public CharacterHost {
public:
    explicit CorridorCharacters(PathGrid& grid) : grid_(grid) {}
    GameObjectLink createPathObject(Model& model) override
    {
        objects_[next_] = std::make_unique<PathObject>(grid_, model.name());
        return GameObjectLink(next_++);
    }
    PathObject* pathObject(GameObjectLink link) override
    {
        const auto found = objects_.find(static_cast<int32_t>(link.word()));
        return found == objects_.end() ? nullptr : found->second.get();
    }
    void deletePathObject(Model&, GameObjectLink link) override
    {
        objects_.erase(static_cast<int32_t>(link.word()));
    }

private:
    PathGrid& grid_;
    std::map<int32_t, std::unique_ptr<PathObject>> objects_;
    int32_t next_ = 1;
};

CurrentTime characterFrame(double at)
{
    CurrentTime time;
    time.game.time = at;
    time.game.delta = CHARACTER_FRAME;
    time.world = time.game;
    return time;
}

void BM_CharacterIdleUpdates(benchmark::State& state)
{
    ScopedLogger quiet;
    CorridorControllers controllers;
    std::vector<std::unique_ptr<Model>> models;
    std::vector<std::unique_ptr<Character>> characters;
    for (int32_t i = 0; i < 100; ++i) {
        models.push_back(std::make_unique<Model>("idle", PoseMatrix::translation({static_cast<float>(i), 0, 0})));
        characters.push_back(std::make_unique<Character>(*models.back(), &controllers, CurrentTime {}));
    }
    double at = 0.0;
    for (auto _ : state) {
        at += CHARACTER_FRAME;
        const CurrentTime time = characterFrame(at);
        for (auto& character : characters)
            benchmark::DoNotOptimize(character->update(time));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(characters.size()));
}
BENCHMARK(BM_CharacterIdleUpdates);

void BM_CharacterFollowsAlongTheCorridor(benchmark::State& state)
{
    ScopedLogger quiet;
    navigationSettings() = NavigationSettings {};
    characterSettings() = CharacterSettings {};
    const CompanionSettings companions = companionSettings();
    // The whole corridor is within the search's reach.
    companionSettings().pathfindCompanionDistance = 1000.0f;
    PathGrid grid = corridor();
    CorridorCharacters characters(grid);
    CharacterHost* previous = setCharacterHost(&characters);
    CorridorControllers controllers;
    Model walker("walker", PoseMatrix::translation({0.5f, 0.0f, 1.5f}));
    PhysicsModel body("walker", nullptr);
    body.setFlags(PhysicsModel::FLAG_CONTROLLER);
    walker.physicsModel = &body;
    auto character = std::make_unique<Character>(walker, &controllers, CurrentTime {});
    controllers.followed = PoseMatrix::translation({390.5f, 0.0f, 1.5f});
    (void)character->follow2model("leader", 1.0f, 5.0f);
    double at = 0.0;
    for (auto _ : state) {
        at += CHARACTER_FRAME;
        // The leader steps 5 back and forth at the corridor's far end, so
        // that every plan is new; the body stays (nothing moves it), so the
        // line stays 2,000 points long.
        controllers.followed.origin.x = static_cast<int64_t>(at / 2.0) % 2 == 0 ? 390.5f : 395.5f;
        benchmark::DoNotOptimize(character->update(characterFrame(at)));
    }
    const PathObject* path = character->animator().pathObject();
    state.counters["points"] = path ? static_cast<double>(path->pointCount()) : 0.0;
    character.reset();
    walker.physicsModel = nullptr;
    (void)setCharacterHost(previous);
    companionSettings() = companions;
}
BENCHMARK(BM_CharacterFollowsAlongTheCorridor);

} // namespace
} // namespace kv
