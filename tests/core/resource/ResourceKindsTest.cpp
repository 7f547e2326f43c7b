/*
 * Pins the two constant tables that describe resource kinds and data managers, field by field.
 * Each test keeps its own full copy of the expected values and looks every row up by its enum
 * value, so a changed text, number or flag shows up here. The texts matter beyond display:
 * extensions are joined to resource names to find files, and titles are built into log messages
 * that other tests compare word for word.
 */
#include "core/resource/DataManagerInfo.h"
#include "core/resource/ResourceKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(ResourceKinds, DescriptorTextsOfEveryKind)
{
    // For a model called door, the header is door.mh4 and the data door.mx4. The title names the
    // resource in messages and the word names its user, as in "Can't push object [door01] to model
    // [door]". The word column is compared with the descriptor's kind field, not with the enum.
    const struct {
        ResourceKind kind;
        std::string title, word, header, aux, data, source;
    } cases[] = {
        {RESOURCE_MODEL, "model", "object", ".mh4", "", ".mx4", ""},
        {RESOURCE_SPRITE, "sprite data", "sprite", ".sprite", "", "", ""},
        {RESOURCE_MOVIE, "movie source", "movie", ".ogv", "", "", ""},
        {RESOURCE_PARTICLE, "particle data", "particle", ".effect", "", "", ".xls"},
        {RESOURCE_SCENE, "scene data", "scene", ".ms4", "", "", ""},
        {RESOURCE_LIGHT, "KvLight", "light", "", "", "", ""},
        {RESOURCE_FONT, "font data", "font", ".font4", "", "", ""},
        {RESOURCE_SKY, "sky data", "sky", ".sky", "", "", ".txt"},
        {RESOURCE_PATH_GRID, "pathfind", "grid", ".grid", "", "", ""},
        {RESOURCE_DIALOG, "dialog data", "dialog", ".dlg", "", "", ".xls"},
        {RESOURCE_QUEST, "quest data", "quest", ".quest", "", "", ".xls"},
        {RESOURCE_SCENE_ACTIONS, "actions data", "actions", ".as", "", "", ".txt"},
        {RESOURCE_WAYPOINTS, "waypoints data", "waypoints", ".wp", "", "", ".txt"},
        {RESOURCE_RAIN_MAP, "rain data", "rain", ".rain", "", ".raindata", ".xls"},
        {RESOURCE_ANIMATION, "animation data", "animation", ".ani4", ".events", "", ""},
        {RESOURCE_MORPH, "leap morpher", "model morph", ".lip", "", "", ".trk"},
        {RESOURCE_ANIM_RULES, "anim rules data", "anim rules", ".adb", "", "", ".xls"},
        {RESOURCE_ANIM_MAP, "anim map data", "anim map", ".amap", "", "", ".xls"},
        {RESOURCE_PHYSICS_MODEL, "physic model", "physic object", ".fh4", "", ".fx4", ""},
    };
    // A new kind without a row here stops the build. Only the number of rows is compared, so each
    // kind has to be listed exactly once; the order is free, because the lookup goes by kind.
    static_assert(std::size(cases) == RESOURCE_KIND_COUNT);
    for (const auto& c : cases) {
        const ResourceTypeDescriptor& type = resourceType(c.kind);
        // The title labels the checks that follow; without it, a failure in the loop would not
        // tell which row it came from.
        EXPECT_EQ(type.title, c.title);
        EXPECT_EQ(type.kind, c.word) << c.title;
        EXPECT_EQ(type.headerExtension, c.header) << c.title;
        EXPECT_EQ(type.auxExtension, c.aux) << c.title;
        EXPECT_EQ(type.dataExtension, c.data) << c.title;
        EXPECT_EQ(type.sourceExtension, c.source) << c.title;
        EXPECT_EQ(type.mask, std::string()) << c.title;
    }
}

TEST(ResourceKinds, DataManagerDescriptions)
{
    // The type ids do not run without gaps (34 is followed by 36, 39 by 41), so they are spelled
    // out and not derived from the row. Globals and locales share both .xls and .txt4 and are told
    // apart by their masks, var and loc; they are also the two rows that are not enabled.
    const struct {
        DataManagerKind kind;
        std::string source, compiled;
        int32_t typeId;
        std::string title, mask;
        int32_t auxValue;
        bool enabled;
        std::string auxExtension, kindName;
    } cases[] = {
        {DATA_PARTICLES, ".xls", ".xls-effect", 8, "Particles Database", "", 0, true, "", ""},
        {DATA_MORPHS, ".trk", ".lip", 27, "Leap synchronization DB", "", 1, true, "", ""},
        {DATA_GLOBALS, ".xls", ".txt4", 33, "Game global variables data", "var", 0, false, ".ptxt4", "globals"},
        {DATA_LOCALES, ".xls", ".txt4", 34, "Game locales variables data", "loc", 0, false, ".ptxt4", "locale"},
        {DATA_QUESTS, ".xls", ".quest", 36, "Game quests data", "", 0, true, "", ""},
        {DATA_DIALOGS, ".xls", ".dlg", 37, "Game dialogs data", "", 0, true, "", ""},
        {DATA_ANIM_MAPS, ".xls", ".amap", 38, "Game animation bones map DB", "", 0, true, "", ""},
        {DATA_ANIM_RULES, ".xls", ".adb", 39, "Game animation rules DB", "", 0, true, "", ""},
        {DATA_LIGHT_SETS, ".txt", ".ls", 41, "Lightset DB", "", 0, true, "", ""},
        {DATA_SKIES, ".txt", ".sky", 42, "Sky colors DB", "", 0, true, "", ""},
        {DATA_SURFACES, ".txt", ".mat", 43, "Physics surfaces DB", "", 0, true, "", ""},
        {DATA_WAYPOINTS, ".txt", ".wp", 44, "Game waypoints data", "", 0, true, "", ""},
        {DATA_SCENE_ACTIONS, ".txt", ".as", 45, "Screen actions data", "", 0, true, "", ""},
        {DATA_RAIN_MAPS, ".xls", ".rain", 46, "Rain map database", "", 0, true, "", ""},
    };
    // Same guard as for the resource kinds: a data manager added to the enum needs its row here
    // before the tests compile.
    static_assert(std::size(cases) == DATA_MANAGER_KIND_COUNT);
    for (const auto& c : cases) {
        const DataManagerInfo& info = dataManagerInfo(c.kind);
        EXPECT_EQ(info.sourceExtension, c.source) << c.title;
        EXPECT_EQ(info.compiledExtension, c.compiled) << c.title;
        EXPECT_EQ(info.typeId, c.typeId) << c.title;
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.packageMask, c.mask) << c.title;
        EXPECT_EQ(info.auxText, std::string()) << c.title;
        EXPECT_EQ(info.auxValue, c.auxValue) << c.title;
        EXPECT_EQ(info.enabled, c.enabled) << c.title;
        EXPECT_EQ(info.auxExtension, c.auxExtension) << c.title;
        EXPECT_EQ(info.kindName, c.kindName) << c.title;
    }
}

} // namespace
} // namespace kv
