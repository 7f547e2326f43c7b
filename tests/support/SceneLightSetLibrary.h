// A light-set library whose package holds each named scene's default light
// set ("<scene>_default.ls", compiled by kvscene's writer), which a scene
// needs to be set up. Tests give it to the object repository or the scene.
// Packages are built quietly: the test's own log sees only its scenes.
#pragma once

#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "support/SceneFiles.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace kv::test {

class SceneLightSetLibrary {
public:
    // The default light sets of `scenes`, and the light sets `others`.
    explicit SceneLightSetLibrary(const std::vector<std::string>& scenes, const std::vector<std::string>& others = {})
    {
        dir_.write("src/data.txt", "[lights#.pak]\n.ls >> lighting\n");
        for (const std::string& scene : scenes)
            dir_.write("src/lighting/" + scene + "_default.ls", compiledLightSet(scene + "_default"));
        for (const std::string& name : others)
            dir_.write("src/lighting/" + name + ".ls", compiledLightSet(name));
        // What the builder says goes nowhere; the test's own logger, if it
        // has one, is put back.
        Logger& previous = logger();
        Logger quiet;
        installLogger(&quiet);
        PackageBuildOptions options;
        options.sourceFolder = dir_.file("src");
        options.rulesFile = dir_.file("src/data.txt");
        options.outputFolder = dir_.file("game/bin");
        PackageBuildReport report;
        built_ = buildPackages(options, report);
        paths_.initialize({dir_.file("game/bin/quorel"), dir_.file("share"), false});
        database_ = std::make_unique<ResourceDB>(paths_);
        built_ = database_->initialize() && built_;
        installLogger(&previous);
        context_ = std::make_unique<ResourceContext>(ResourceContext{*database_, loadingLock_, clocks_});
        library_ = std::make_unique<LightSetLibrary>(*context_);
        library_->installDefaults();
    }

    // False when the package could not be built or opened.
    bool ready() const { return built_; }
    LightSetLibrary* get() { return library_.get(); }
    LightSetLibrary& operator*() { return *library_; }

private:
    TempDir dir_;
    PathTable paths_;
    std::unique_ptr<ResourceDB> database_;
    SpinLock loadingLock_{5};
    TimeCore clocks_;
    std::unique_ptr<ResourceContext> context_;
    std::unique_ptr<LightSetLibrary> library_;
    bool built_ = false;
};

} // namespace kv::test
