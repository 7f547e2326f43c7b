// A game's folder for start-up tests: data.txt, Lua scripts and game.ini
// become packages with the engine's own builder in <dir>/game, where the
// executable lives; the user's folders live under <dir>/share and the
// single-instance lock under <dir>/run.
#pragma once

#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "support/TempDir.h"

#include <string>

namespace kv::test {

struct GameFolder {
    TempDir dir;

    GameFolder() { dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\n"); }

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
