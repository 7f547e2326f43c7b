// A game folder for package tests: loose sources under src/, packages built
// with the engine's own builder into game/bin/, where the executable is
// pretended to live, and a resource database opened over them.
#pragma once

#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/stream/MemoryStream.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace kv::test {

struct PackageGame {
    TempDir dir;
    ScopedLogger log;
    PathTable paths;
    std::unique_ptr<ResourceDB> db;

    explicit PackageGame(const std::string& rules) { dir.write("src/data.txt", rules); }

    std::string bin() const { return dir.file("game/bin"); }
    // A loose file below `folder` (src by default).
    void loose(const std::string& relative, const std::string& bytes, const std::string& folder = "src") const
    {
        dir.write(folder + "/" + relative, bytes);
    }
    // Builds package number `number` from the loose files of `folder`.
    bool build(int32_t number = 0, const std::string& folder = "src", int32_t level = 6) const
    {
        PackageBuildOptions options;
        options.sourceFolder = dir.file(folder);
        options.rulesFile = dir.file("src/data.txt");
        options.outputFolder = bin();
        options.number = number;
        options.level = level;
        PackageBuildReport report;
        return buildPackages(options, report);
    }
    bool open()
    {
        paths.initialize({bin() + "/quorel", dir.file("share"), false});
        db = std::make_unique<ResourceDB>(paths);
        return db->initialize();
    }
    // The unpacked bytes of a file, or "<failed>".
    std::string load(const std::string& name, const std::string& extension, const std::string& mask = "")
    {
        MemoryStream stream;
        if (!db->loadByMask(name, extension, mask, stream))
            return "<failed>";
        return contentsOf(stream);
    }
};

} // namespace kv::test
