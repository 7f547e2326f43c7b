// The game's entry point: the process-wide start values, the one application
// object, the game, and the exit code.
#include "app/BuildStamp.h"
#include "app/GameCore.h"
#include "core/util/Random.h"

#include <memory>

int main()
{
    kv::seedRandom(4357);
    kv::GameEnvironment environment = kv::GameEnvironment::system();
    environment.buildStamp = kv::buildStampFromCompiler(__DATE__, __TIME__);
    auto core = std::make_unique<kv::GameCore>(std::move(environment));
    const int32_t result = core->run();
    core.reset();
    return result;
}
