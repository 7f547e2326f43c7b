// The game's entry point: the process-wide start values, the game's parts and
// the application object that runs them, the game, and the exit code.
#include "app/BuildStamp.h"
#include "app/GameCore.h"
#include "app/GameParts.h"
#include "core/util/Random.h"

#include <memory>

int main()
{
    kv::seedRandom(4357);
    kv::GameEnvironment environment = kv::GameEnvironment::system();
    environment.buildStamp = kv::buildStampFromCompiler(__DATE__, __TIME__);
    auto parts = std::make_unique<kv::GameParts>(std::move(environment));
    auto core = std::make_unique<kv::GameCore>(*parts);
    const int32_t result = core->run();
    core.reset();
    parts.reset();
    return result;
}
