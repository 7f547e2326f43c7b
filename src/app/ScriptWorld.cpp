#include "app/ScriptWorld.h"

#include "app/GameState.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"

namespace kv {

void ScriptWorld::quitGame()
{
    logger().info("Called exit from script");
    host_.requestExit(EXIT_SCRIPT_QUIT);
    logger().systemInfo("Exit");
    logger().flush(true);
}

std::string ScriptWorld::locales() const
{
    return paths_.get(PATH_LANGUAGE);
}

void ScriptWorld::registerScript(lua_State* L)
{
    bind::ClassBuilder<ScriptWorld>(L, "World")
        .method("quitGame", &ScriptWorld::quitGame)
        .method("locales", &ScriptWorld::locales)
        .classof("World")
        .note("A stand-in until the scenes exist: it offers only what ending the game and asking the language "
              "need.");
    bind::Module(L).global("world", *this);
}

} // namespace kv
