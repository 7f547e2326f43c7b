// Whole saved games and their last record, the object repository, read into
// the sample game (SampleGame.h) the way a restore reads them: load_all
// resets the session and reads every record, the repository makes each
// object again through the game's loading factories, then the current scene
// is pushed and its data allocated. What was restored is saved again.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "SampleGame.h"

#include "app/GameCore.h"
#include "app/GameParts.h"
#include "app/GameSaveState.h"
#include "core/stream/MemoryStream.h"

#include <string>

namespace kv::fuzz {
namespace {

void restoreIntoSample(SampleGame& game, MemoryStream& stream)
{
    if (game.parts().saveState().load_all(stream) < 0)
        return;
    MemoryStream saved;
    (void)game.parts().saveState().save_all(saved);
}

} // namespace

void fuzzSavedGame(std::span<const uint8_t> bytes)
{
    SampleGame* game = SampleGame::shared();
    if (!game)
        return;
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    restoreIntoSample(*game, stream);
}

void fuzzObjectRepository(std::span<const uint8_t> bytes)
{
    SampleGame* game = SampleGame::shared();
    if (!game)
        return;
    // The sample's saved records up to its repository, then the input as the
    // repository's block.
    std::string state = game->savedState().substr(0, game->objectsAt());
    state.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    FuzzInput input({reinterpret_cast<const uint8_t*>(state.data()), state.size()});
    MemoryStream stream = input.stream();
    restoreIntoSample(*game, stream);
}

int32_t writeSavedGameSeed(std::string& state, std::string& objects)
{
    SampleGame* game = SampleGame::shared();
    if (!game)
        return -1;
    state = game->savedState();
    objects = state.substr(game->objectsAt());
    return static_cast<int32_t>(state.size());
}

} // namespace kv::fuzz
