/*
 * Checks font, sky and light set managers against a small game whose files are written to disk
 * before it starts. Each manager is built on a resource context; findOrCreate gives an entry, its
 * slot loads the header, and dataOf then returns the typed data. Built-in preloading, refused
 * loading and failing compilation are checked as well, mostly by return value together with the
 * logged text. The files made in SetUp fix the numbers the later tests expect.
 */
#include "ResourceGame.h"
#include "core/resource/FontData.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "kvfont/FontHeaderWriter.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One image serves both font files. The 16 and the two small records are what the font
        // test reads back from serif.
        FontHeaderImage font;
        font.value1 = 16;
        font.records16.resize(2);
        MemoryStream fontFile;
        ASSERT_GE(writeFontHeader(fontFile, font), 0);
        game.file("serif.font4", test::contentsOf(fontFile));
        // Only the magic changes, so a failure to load broken.font4 comes from that field and not
        // from its tables.
        font.magic = 0x12345678;
        MemoryStream badFont;
        ASSERT_GE(writeFontHeader(badFont, font), 0);
        game.file("broken.font4", test::contentsOf(badFont));
        MemoryStream sky;
        // A default sky object is written, which is why the loaded records later compare equal to
        // a default SkyRecord.
        ASSERT_EQ(KvSkyDataInstance().write(sky), KvSkyDataInstance::FILE_SIZE);
        game.file("dusk.sky", test::contentsOf(sky));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a game that
        // did not start.
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }

    test::ResourceGame game;
};

TEST_F(DataManagerTest, EveryKindHasItsManagerWithItsStages)
{
    ResourceContext& context = *game.context;
    // The table is tied to the kind count by the static_assert below: two rows here and 17 kinds
    // tested elsewhere. A new kind stops the build until it gets a row or the number is raised.
    const struct {
        std::unique_ptr<ResourceManagerCore> manager;
        ResourceKind kind;
    } cases[] = {
        {std::make_unique<FontData>(context), RESOURCE_FONT},
        {std::make_unique<SkyDataManager>(context), RESOURCE_SKY},
    };
    // The movie manager plays its movies into textures and lives with the
    // renderer; its tests are the renderer's. The model and animation managers are
    // the model code's, the physics models the character code's, the quests
    // and the dialogs the story code's, the screen actions the 2D interface's.
    // The managers of sprites,
    // particles, scene data, lights, rain maps and waypoints are the scene
    // code's, and so are their tests; the path grids' are the characters'.
    static_assert(std::size(cases) == RESOURCE_KIND_COUNT - 17);
    // Addresses are compared, so a manager has to refer to the shared description itself; an equal
    // copy would fail.
    for (const auto& c : cases)
        EXPECT_EQ(&c.manager->type(), &resourceType(c.kind)) << resourceType(c.kind).title;

    EXPECT_EQ(SkyDataManager::RELEASE_STAGE, NO_PROGRESS_STAGE);
    EXPECT_EQ(FontData::ALLOCATE_STAGE, NO_PROGRESS_STAGE);
}

TEST_F(DataManagerTest, DataManagersAnswerTheirKindsDescription)
{
    ResourceContext& context = *game.context;
    const struct {
        std::unique_ptr<DataManager> manager;
        int32_t typeId;
        const char* compiled;
    } cases[] = {
        {std::make_unique<LightSetLibrary>(context), 41, ".ls"},
        {std::make_unique<SkyDataManager>(context), 42, ".sky"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.manager->typeId(), c.typeId) << c.manager->title();
        EXPECT_STREQ(c.manager->compiledExtension(), c.compiled);
        EXPECT_STREQ(c.manager->packageMask(), "");
        EXPECT_TRUE(c.manager->enabled());
    }
}

TEST_F(DataManagerTest, LightSetsPreloadTheirBuiltInsAndSkiesNothing)
{
    LightSetLibrary lightSets(*game.context);
    SkyDataManager skies(*game.context);
    EXPECT_TRUE(lightSets.preload());
    EXPECT_TRUE(skies.preload());
    // No light set file is written in SetUp, so these three come from the manager itself.
    EXPECT_EQ(lightSets.count(), 3);
    EXPECT_EQ(skies.count(), 0);
    EXPECT_EQ(game.log->recordCount(), 0);

    // Skies load on demand afterwards.
    ResourceEntry* const dusk = skies.findOrCreate("dusk", true);
    // Stops here on failure, because the next line dereferences the loaded data.
    ASSERT_TRUE(dusk->slot().loadHeader(nullptr));
    EXPECT_EQ(skies.dataOf(*dusk)->records[5], SkyRecord {});
    skies.releaseAll();
    EXPECT_EQ(skies.count(), 0);
}

TEST_F(DataManagerTest, LightSetsLoadOnlyOnRequest)
{
    LightSetLibrary lightSets(*game.context);
    MemoryStream stream;
    // The call is refused with -1 whatever the stream holds, and record 0 being the error shows
    // that nothing was logged before it.
    EXPECT_EQ(lightSets.readResource(stream, "default", 0), -1);
    EXPECT_EQ(game.log->lastText(), "This resource (LSL) loaded at request base only");
    EXPECT_EQ(game.log->record(0).kind, LOG_ERROR);
}

// Gives both managers one function type, so the table below can hold plain function pointers and
// build a manager on a new context for each row.
template <typename Manager>
std::unique_ptr<DataManager> make(ResourceContext& context)
{
    return std::make_unique<Manager>(context);
}

TEST_F(DataManagerTest, CompilingIsRefusedWithTheDatabaseReady)
{
    const std::string source = game.dir.file("src/dusk.txt");
    game.dir.write("src/dusk.txt", "sky source");
    // An existing source gets as far as writing the output and fails there. A missing source fails
    // on opening, with a message worded differently by each manager.
    const struct {
        std::unique_ptr<DataManager> (*make)(ResourceContext&);
        std::string source;
        std::string message;
    } cases[] = {
        {make<SkyDataManager>, source, "Failed while write to file [" + game.dir.file("out.bin") + "]"},
        {make<LightSetLibrary>, source, "Failed while write to file [" + game.dir.file("out.bin") + "]"},
        {make<SkyDataManager>, source + ".missing", "Sky: Can't open file [" + source + ".missing]"},
        {make<LightSetLibrary>, source + ".missing", "Cannot open lightset source file [" + source + ".missing]"},
    };
    for (const auto& c : cases) {
        // Each row gets its own database, which the test itself never prepares, so the ready check
        // at the end depends on what happened during compile.
        ResourceDB unread(game.paths);
        ResourceContext context{unread, game.loadingLock, game.clocks};
        const std::unique_ptr<DataManager> manager = c.make(context);
        // Drops earlier messages, so the last text can only come from this compile.
        game.log->clear();
        EXPECT_FALSE(manager->compile(c.source, game.dir.file("out.bin"), "dusk")) << c.message;
        EXPECT_EQ(game.log->lastText(), c.message);
        EXPECT_EQ(game.log->record(game.log->recordCount() - 1).kind, LOG_ERROR);
        EXPECT_TRUE(unread.ready()) << c.message;
    }
}

TEST_F(DataManagerTest, FontsLoadThroughTheirHeaderReader)
{
    FontData fonts(*game.context);
    ResourceEntry& serif = *fonts.findOrCreate("serif", true);
    ASSERT_TRUE(serif.slot().loadHeader(nullptr));
    const KvFontHandler& font = *fonts.dataOf(serif);
    EXPECT_EQ(font.value1, 16);
    EXPECT_EQ(font.records32.count(), 0);
    EXPECT_EQ(font.records16.count(), 2);

    ResourceEntry& broken = *fonts.findOrCreate("broken", true);
    EXPECT_FALSE(broken.slot().loadHeader(nullptr));
    EXPECT_EQ(game.log->lastText(), "Fail read font data [broken] header");
    // After a failed header the slot is marked unavailable and keeps no partly read object.
    EXPECT_EQ(broken.slot().flags(), SLOT_UNAVAILABLE);
    EXPECT_EQ(broken.slot().data(), nullptr);
}

} // namespace
} // namespace kv
