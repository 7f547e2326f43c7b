// A game's folder for start-up tests: data.txt, Lua scripts, the two variable
// stores and game.ini become packages with the engine's own builder in
// <dir>/game, where the executable lives; the user's folders live under
// <dir>/share and the single-instance lock under <dir>/run. The stores are
// written from their text form by the variable writer; by default the
// globals hold no title, so the user folder is named "Game". The scenes
// "harbour" and "lighthouse" have their default light sets (without which
// no scene is set up), their skies and their data, written by kvscene's
// writers, their waypoint sets and the sprite "screen": see SceneFiles.h for
// what they place.
#pragma once

#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "core/stream/MemoryStream.h"
#include "core/variables/ScriptVariable.h"
#include "VariableSource.h"
#include "support/TempDir.h"
#include "support/SceneFiles.h"

#include <string>
#include <utility>

namespace kv::test {

// A script that starts, runs `frames` frames (each a queued call) without a
// scene and quits.
inline std::string framesThenQuitScript(int frames)
{
    return R"(
function system_script_precompilation() end
function system_reset() end
frames = 0
function game_start() sendEvent("tick") end
function tick()
    frames = frames + 1
    if frames >= )" + std::to_string(frames) + R"( then world:quitGame() else sendEvent("tick") end
end
)";
}

struct GameFolder {
    TempDir dir;

    GameFolder()
    {
        dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\nloc.ptxt4 >> locale\n"
                                  "light.ls >> lighting\nscene.ms4 >> scenes\nsky.sky >> sky\n"
                                  "waypoints.wp >> waypoints\nsprite.sprite >> sprites\n");
        dir.write("src/sprites/screen.sprite", compiledSprite(TEST_BARE_SCREEN_SOURCE));
        for (const auto& [scene, source] : {std::pair{"harbour", HARBOUR_SCENE_SOURCE},
                 std::pair{"lighthouse", LIGHTHOUSE_SCENE_SOURCE}}) {
            const std::string name(scene);
            dir.write("src/lighting/" + name + "_default.ls", compiledLightSet(name + "_default"));
            dir.write("src/scenes/" + name + ".ms4", compiledScene(source));
            dir.write("src/sky/" + name + ".sky", compiledSky());
            dir.write("src/waypoints/" + name + ".wp", compiledWaypoints());
        }
        globals("");
        locales("");
    }

    // The stores in the text form of kvvars; false when the text is malformed.
    bool globals(const std::string& source) const { return variableFile("src/variables/globals.ptxt4", source); }
    bool locales(const std::string& source) const { return variableFile("src/locale/locale.ptxt4", source); }

    void script(const std::string& name, const std::string& text) const { dir.write("src/scripts/" + name, text); }
    void gameIni(const std::string& text) const { dir.write("game/game.ini", text); }
    // Builds the packages; false when the builder refused.
    bool build() const
    {
        ScopedLogger quiet;
        PackageBuildOptions options;
        options.sourceFolder = dir.file("src");
        options.outputFolder = gameFolder();
        PackageBuildReport report;
        return buildPackages(options, report);
    }
    bool variableFile(const std::string& relative, const std::string& source) const
    {
        ScriptVariable root("root", VARIABLE_ARRAY);
        VariableSourceError error;
        MemoryStream bytes;
        if (!parseVariableSource(source, root, error) || root.write(bytes) < 0)
            return false;
        dir.write(relative, std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.size())));
        return true;
    }
    std::string gameFolder() const { return dir.file("game"); }
    std::string executable() const { return dir.file("game/game"); }
    std::string userData() const { return dir.file("share"); }
    std::string lockFolder() const { return dir.file("run"); }
    std::string logText(const std::string& executableName = "game") const
    {
        return dir.read("share/Bellmoray/Game/log/" + executableName + ".log");
    }
};

} // namespace kv::test
