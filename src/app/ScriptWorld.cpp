#include "app/ScriptWorld.h"

#include "app/GameCore.h"
#include "app/ThisMainLoop.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"

namespace kv {

void ScriptWorld::quitGame()
{
    logger().info("Called exit from script");
    // The first reason to end the game is the one the process reports: the
    // release runs the events still queued, and a quit among them must not
    // overwrite a closed window.
    if (core_.exitCode < 0)
        core_.setExitCode(EXIT_SCRIPT_QUIT);
    core_.mainLoop->stopThread();
    logger().systemInfo("Exit");
    logger().flush(true);
}

std::string ScriptWorld::locales() const
{
    return core_.paths->get(PATH_LANGUAGE);
}

void ScriptWorld::registerScript(lua_State* L)
{
    bind::ClassBuilder<ScriptWorld>(L, "World")
        .method("quitGame", &ScriptWorld::quitGame)
        .method("locales", &ScriptWorld::locales)
        .classof("World");
    bind::Module(L).global("world", *this);
}

} // namespace kv
