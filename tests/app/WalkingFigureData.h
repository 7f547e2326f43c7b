// The game data of a figure that walks: a package rule list, a scene of the
// given text, the figure's model file (three levels of a standing figure
// like the sample's keeper), its looping walk and the default tracker map
// that binds the walk to the figure's bones. Written by our own writers into
// a game folder's sources.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvanim/AnimFileWriter.h"
#include "kvanim/AnimSource.h"
#include "model/data/ModelFiles.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::test {

constexpr const char* WALKING_FIGURE_SOURCE = R"(
element body casts
material kind 6 weight 1
lod 0 figure 1.6
lod 1 figure 1.6
lod 2 figure 1.6
)";

// A looping walk of 25 frames: the root-motion bone travels 1.2 forward
// while the thighs swing, every frame keyed.
inline std::string walkingFigureWalkSource()
{
    std::string text = "frames 25\nloop\nbone bip01\n";
    for (int f = 0; f < 25; ++f)
        text += "move " + std::to_string(f) + " 0 0 " + std::to_string(0.048 * f) + "\n";
    for (const char* thigh : {"bip01 l thigh", "bip01 r thigh"}) {
        text += std::string("bone ") + thigh + "\nmove 0 0 -0.4 0\n";
        for (int f = 0; f < 25; ++f)
            text += "turn " + std::to_string(f) + " 1 0 0 " + std::to_string((f % 12) * 4 - 24) + "\n";
    }
    return text;
}

// `sceneText` is kvscene's source of the scene "harbour"; its models of the
// data "figure" walk.
inline void writeWalkingFigureData(GameFolder& folder, const std::string& sceneText)
{
    folder.dir.write("src/data.txt",
        "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\nloc.ptxt4 >> locale\n"
        "light.ls >> lighting\nscene.ms4 >> scenes\nsky.sky >> sky\nwaypoints.wp >> waypoints\n"
        "sprite.sprite >> sprites\nmodel.mh4 >> models\nmodel.mx4 >> models\nanimation.ani4 >> anims\n"
        "animmap.amap >> anims\n");
    folder.dir.write("src/scenes/harbour.ms4", compiledScene(sceneText.c_str()));
    std::unique_ptr<KvModelDefault> figure = modelFromSource(WALKING_FIGURE_SOURCE);
    ASSERT_TRUE(figure);
    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*figure);
    folder.dir.write("src/models/figure.mh4", contentsOf(files->header));
    folder.dir.write("src/models/figure.mx4", contentsOf(files->data));
    const AnimSourceResult walk = parseAnimSource(walkingFigureWalkSource());
    ASSERT_TRUE(walk.error.empty()) << walk.error;
    MemoryStream walkBytes;
    ASSERT_GT(writeAnimFile(walkBytes, walk.animation), 0);
    folder.dir.write("src/anims/walk.ani4", contentsOf(walkBytes));
    // The game binds a model's animations through its tracker map: the
    // default one, as the figure has none of its own.
    const AnimMapSourceResult map = parseAnimMapSource(
        "entry 1 1 1 0 0 bip01\nentry 1 1 1 0 0 bip01 l thigh\nentry 1 1 1 0 0 bip01 r thigh\n");
    ASSERT_TRUE(map.error.empty()) << map.error;
    MemoryStream mapBytes;
    ASSERT_GT(writeAnimMapFile(mapBytes, map.map), 0);
    folder.dir.write("src/anims/default.amap", contentsOf(mapBytes));
}

} // namespace kv::test
