// A model's group sequence in a real game: the text "$group" plays the body
// sequence of the game's crowd table for the scene the model stands in, and
// a model without an entry refuses it with the group's name.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "core/stream/MemoryStream.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"
#include "kvanim/AnimFileWriter.h"
#include "kvanim/AnimSource.h"
#include "model/Model.h"
#include "model/anim/ChannelNames.h"
#include "model/data/ModelFiles.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Builds a small game with two figures, tom and jim, enters its scene and asks them for "$"
// sequences. Setup writes every file first, then packs them and starts the game. The group's table
// is not among those files: a helper adds it to the running game's global variables, because its
// path holds the entered scene's name. It therefore has to run after setup and before the first
// "$" sequence.
constexpr const char* CROWD_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function enter() game:load("harbour") end
)";

// Both models are made from this one source, so they differ in name alone. When one plays and the
// other refuses, the table decides it and not the figure.
constexpr const char* CROWD_FIGURE = R"(
element body casts
material kind 6 weight 1
lod 0 figure 1.6
)";

struct CrowdGame : ::testing::Test {
    test::GameCoreFixture game;
    Scene* scene = nullptr;

    void SetUp() override
    {
        // Each rule sends a file pattern to a data kind. A model needs two of them, as its header
        // (.mh4) and its data (.mx4) are separate files.
        game.folder.dir.write("src/data.txt",
            "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\nloc.ptxt4 >> locale\n"
            "light.ls >> lighting\nscene.ms4 >> scenes\nsky.sky >> sky\nwaypoints.wp >> waypoints\n"
            "sprite.sprite >> sprites\nmodel.mh4 >> models\nmodel.mx4 >> models\nanimation.ani4 >> anims\n"
            "animmap.amap >> anims\n");
        game.folder.dir.write("src/scenes/harbour.ms4",
            test::compiledScene("scene harbour\nmodel tom fisher 0 0 0\nmodel jim sailor 2 0 0\n"
                                "sprite screen screen 0 0 0\n"));
        std::unique_ptr<KvModelDefault> figure = test::modelFromSource(CROWD_FIGURE);
        ASSERT_TRUE(figure);
        std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*figure);
        for (const char* name : {"fisher", "sailor"}) {
            game.folder.dir.write(std::string("src/models/") + name + ".mh4", test::contentsOf(files->header));
            game.folder.dir.write(std::string("src/models/") + name + ".mx4", test::contentsOf(files->data));
        }
        for (const char* name : {"stay"}) {
            // The track moves the bone "bip01", the same name the animation map's entry below
            // uses.
            const AnimSourceResult source = parseAnimSource("frames 10\nloop\nbone bip01\nmove 0 0 0 0\n");
            ASSERT_TRUE(source.error.empty()) << source.error;
            MemoryStream bytes;
            ASSERT_GT(writeAnimFile(bytes, source.animation), 0);
            game.folder.dir.write(std::string("src/anims/") + name + ".ani4", test::contentsOf(bytes));
        }
        const AnimMapSourceResult map = parseAnimMapSource("entry 1 1 1 0 0 bip01\n");
        ASSERT_TRUE(map.error.empty()) << map.error;
        MemoryStream mapBytes;
        ASSERT_GT(writeAnimMapFile(mapBytes, map.map), 0);
        game.folder.dir.write("src/anims/default.amap", test::contentsOf(mapBytes));
        game.folder.script("main.lua", CROWD_GAME);
        // The build packs what lies in the folder, so it comes after the last write and before the
        // game is made.
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        ASSERT_NE(scene, nullptr);
    }

    // The table of `group` in the harbour by day: one fisher row, for any
    // texture set, without a face text.
    void fisherTable(const std::string& group)
    {
        ScriptVariable* globals = game.core->variables().globals().root();
        ASSERT_NE(globals, nullptr);
        // For the group "villager" in a scene named "harbour" this gives
        // "npcrandomization.harbour.villager.day".
        const std::string path = "npcrandomization." + scene->name() + "." + group + ".day";
        ASSERT_TRUE(globals->create(path));
        ScriptVariable& table = *globals->get(path);
        // The table is kept by columns: each child is an array, and the first elements of all four
        // make up the one row. A further row would need an element in every column.
        ASSERT_TRUE(table.setType(VARIABLE_2D_ARRAY));
        table.appendChild("anim", VARIABLE_ARRAY).appendChild("fisher").setText("[stay]");
        table.appendChild("texture", VARIABLE_ARRAY).appendChild("").setNumber(-1.0f);
        table.appendChild("face-anim", VARIABLE_ARRAY).appendChild("").setText("");
        table.appendChild("frequency", VARIABLE_ARRAY).appendChild("").setNumber(1.0f);
    }
};

TEST_F(CrowdGame, AGroupSequencePlaysTheEntryOfTheModelsSceneTable)
{
    fisherTable("villager");
    Model* tom = scene->findModel("tom");
    Model* jim = scene->findModel("jim");
    ASSERT_NE(tom, nullptr);
    ASSERT_NE(jim, nullptr);

    ASSERT_TRUE(tom->sequence("$villager"));
    // The cell's text "[stay]" names the animation; the channel holds it without the brackets.
    EXPECT_EQ(test::channelAnimations(tom->animation.channels[0]), std::vector<std::string>{"stay"});

    // Two different misses follow. The "villager" table exists but has no row for jim's model
    // "sailor", while "$sailors" has no table at all.
    EXPECT_FALSE(jim->sequence("$villager"));
    EXPECT_TRUE(game.logged("Can't map object [jim] model [sailor] to group [$villager]: Animation play failed"));
    EXPECT_FALSE(tom->sequence("$sailors")) << "a group without a table has no entry";
}

} // namespace
} // namespace kv
