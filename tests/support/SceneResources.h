// A scene's resources for tests, over one package made by kvscene's writers:
// the light-set library with each named scene's default light set
// ("<scene>_default.ls", without which no scene is set up) and any other
// light sets named, and the scene data and sky managers with the data
// (.ms4), sky (.sky) and waypoint set (.wp, see SceneFiles.h) of the data
// scenes named, with a waypoint data manager. A scene without data is a
// debug scene. Tests give them to the object repository or the scene.
// Packages are built quietly: the test's own log sees only its scenes.
#pragma once

#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "scene/kinds/SceneDataManager.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "scene/waypoint/WaypointDataManager.h"
#include "support/SceneFiles.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

class SceneResources {
public:
    // A data scene: its name and the source of its .ms4.
    using DataScene = std::pair<std::string, const char*>;

    // The default light sets of `scenes`, the light sets `others`, and the
    // data and sky of `dataScenes`; a data scene's waypoint set is the test
    // set unless `waypointSets` gives it a plain description of its own
    // (kvscene's posetext form); every light set is made from
    // `lightSetSource`.
    explicit SceneResources(const std::vector<std::string>& scenes, const std::vector<std::string>& others = {},
        const std::vector<DataScene>& dataScenes = {}, const std::vector<DataScene>& waypointSets = {},
        const char* lightSetSource = TEST_LIGHT_SET_SOURCE)
    {
        dir_.write("src/data.txt", "[scenes#.pak]\nlight.ls >> lighting\nscene.ms4 >> scenes\nsky.sky >> sky\n"
                                   "waypoints.wp >> waypoints\n");
        for (const std::string& scene : scenes)
            dir_.write("src/lighting/" + scene + "_default.ls", compiledLightSet(scene + "_default", lightSetSource));
        for (const std::string& name : others)
            dir_.write("src/lighting/" + name + ".ls", compiledLightSet(name, lightSetSource));
        for (const auto& [name, source] : dataScenes) {
            dir_.write("src/scenes/" + name + ".ms4", compiledScene(source));
            dir_.write("src/sky/" + name + ".sky", compiledSky());
            dir_.write("src/waypoints/" + name + ".wp", compiledWaypoints());
        }
        for (const auto& [name, plain] : waypointSets)
            dir_.write("src/waypoints/" + name + ".wp", compiledPlainWaypoints(plain));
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
        scenes_ = std::make_unique<SceneDataManager>(*context_);
        skies_ = std::make_unique<SkyDataManager>(*context_);
        waypoints_ = std::make_unique<WaypointDataManager>(*context_);
    }

    // False when the package could not be built or opened.
    bool ready() const { return built_; }
    LightSetLibrary* get() { return library_.get(); }
    LightSetLibrary& operator*() { return *library_; }
    SceneDataManager* scenes() { return scenes_.get(); }
    SkyDataManager* skies() { return skies_.get(); }
    // Give it to the scenes' host before they are made.
    WaypointDataManager* waypoints() { return waypoints_.get(); }

private:
    TempDir dir_;
    PathTable paths_;
    std::unique_ptr<ResourceDB> database_;
    SpinLock loadingLock_{5};
    TimeCore clocks_;
    std::unique_ptr<ResourceContext> context_;
    std::unique_ptr<LightSetLibrary> library_;
    std::unique_ptr<SceneDataManager> scenes_;
    std::unique_ptr<SkyDataManager> skies_;
    std::unique_ptr<WaypointDataManager> waypoints_;
    bool built_ = false;
};

} // namespace kv::test
