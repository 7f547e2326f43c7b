// The sample game without a display: its data built from the sample's sources
// with the data tools' code (variable stores compiled, packages built), a game
// core started on it over fakes (clock, window system, input devices, null
// graphics layer), and the scene entered by the sample's own script event
// (demo_enter), which saves the game. The targets of whole saved games read
// their inputs into this core; the seed maker takes its saved state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv {
class GameCore;
class GameParts;
}

namespace kv::fuzz {

class SampleGame {
public:
    // Made once per process, in the fuzz targets' scratch folder; null (told
    // on standard error) when the game cannot be built or does not start.
    static SampleGame* shared();

    ~SampleGame();
    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    GameParts& parts() { return *parts_; }
    // The whole game state as the sample saved it (GameSaveState::save_all).
    const std::string& savedState() const { return savedState_; }
    // Where the object repository's block begins in it: the last record.
    size_t objectsAt() const { return objectsAt_; }

private:
    struct Fakes;

    SampleGame();
    [[nodiscard]] bool start(const std::string& folder);

    std::unique_ptr<Fakes> fakes_;
    std::unique_ptr<GameParts> parts_;
    // Runs the process on the parts; made after them, gone before them.
    std::unique_ptr<GameCore> core_;
    std::string savedState_;
    size_t objectsAt_ = 0;
};

} // namespace kv::fuzz
