// The light set library over packages of compiled light sets made by
// kvscene's writer: loading on request, the fixed pipeline's own files, the
// built-in light sets and the refusal of broken files.
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/LightSetSource.h"
#include "core/resource/ResourceContext.h"
#include "core/stream/PackedBlock.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "kvscene/SceneDataWriter.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using Colour = std::array<float, 3>;

// Packs compiled light sets into a package, opens it and asks a LightSetLibrary for them by name.
// A test first adds its files with compiled() or file(), then calls start(), which builds and
// opens the package, makes the context and the library on top of it and empties the log. From then
// on request() is judged by three things: the record it returns, the library's count and the
// messages logged. The second argument of request() decides whether a missing file is reported:
// true keeps it quiet, false logs a warning.
struct LightSetGame : test::PackageGame {
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    // Declared after the context it is built on, so it is destroyed first.
    std::unique_ptr<LightSetLibrary> library;

    LightSetGame() : PackageGame("[data#.pak]\n.ls >> files\n") {}

    // The folder must match the one in the rule given to PackageGame, which sends .ls files to
    // "files".
    void file(const std::string& name, const std::string& bytes) { loose("files/" + name, bytes); }
    // A compiled light set of that source, as kvscene writes it.
    void compiled(const std::string& name, const std::string& source)
    {
        // A failed assert here leaves only this helper, not the test that called it; the file is
        // then missing and the later request fails as well.
        SceneSourceResult result = compileLightSetSource(source, name);
        ASSERT_TRUE(result.written);
        file(name + ".ls", test::contentsOf(result.bytes));
    }
    bool start()
    {
        // The order matters: the database used for the context below is there only once the
        // package has been built and opened.
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{*db, loadingLock, clocks});
        library = std::make_unique<LightSetLibrary>(*context);
        // Drops whatever building and opening logged, so the tests can count messages from zero.
        log->clear();
        return true;
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }
};

class LightSetLibraryTest : public ::testing::Test {
protected:
    LightSetGame game;
};

TEST_F(LightSetLibraryTest, ARequestLoadsTheFileOnceAndEveryHolderSharesIt)
{
    game.compiled("dusk", "exterior\nambient 255 0 0\nshadow\nsoft 1.5\n");
    ASSERT_TRUE(game.start()) << game.log->lastText();
    LightSetLibrary& library = *game.library;
    ASSERT_TRUE(library.preload());
    // Taken after preload, so the later count shows what the requests added, however many
    // built-ins there are.
    const int32_t builtIns = library.count();

    LightSet* const dusk = library.request("dusk", false);
    ASSERT_NE(dusk, nullptr) << game.log->lastText();
    EXPECT_EQ(dusk->nameView(), "dusk");
    EXPECT_EQ(dusk->flags, LightSet::FLAG_COMPILED);
    EXPECT_EQ(dusk->exterior.ambient, (Colour {1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(dusk->shadowSoft, 1.5f);
    // The source sets only soft in its shadow section, so density keeps the 16 of a new record.
    EXPECT_EQ(dusk->shadowDensity, 16.0f);
    // Asks again through a std::string. The same pointer and a count grown by only one show that
    // the second request found the loaded record.
    EXPECT_EQ(library.request(std::string("dusk"), true), dusk);
    EXPECT_EQ(library.count(), builtIns + 1);
    EXPECT_EQ(game.log->recordCount(), 0);

    // Names are compared byte for byte: a name in other case is another set.
    EXPECT_EQ(library.request("Default", true), nullptr);
    EXPECT_NE(library.request("default", true), nullptr);
}

TEST_F(LightSetLibraryTest, TheFixedPipelineReadsTheFfpFileUnderTheRequestedName)
{
    game.compiled("dusk", "exterior\nambient 255 0 0\n");
    game.compiled("dusk-ffp", "exterior\nambient 0 255 0\n");
    ASSERT_TRUE(game.start()) << game.log->lastText();
    // Only a detail level of 0 selects the "-ffp" file. A library that was never given a source
    // for the level reads the plain file, as it does for 1 and 2.
    const struct {
        int32_t details;
        bool hasSource;
        Colour ambient;
    } cases[] = {
        {0, true, {0.0f, 1.0f, 0.0f}},
        {1, true, {1.0f, 0.0f, 0.0f}},
        {2, true, {1.0f, 0.0f, 0.0f}},
        {0, false, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "details " << c.details << (c.hasSource ? "" : " unknown"));
        // A new library for each case: one that already held "dusk" would hand out that record
        // without choosing a file again.
        LightSetLibrary library(*game.context);
        if (c.hasSource)
            library.setDetailLevel([&c] { return c.details; });
        const LightSet* const dusk = library.request("dusk", false);
        ASSERT_NE(dusk, nullptr) << game.log->lastText();
        // The record bears the name asked for, not that of the "dusk-ffp" file it was read from,
        // so holders need not know which file was used.
        EXPECT_EQ(dusk->nameView(), "dusk");
        EXPECT_EQ(dusk->exterior.ambient, c.ambient);
    }
}

TEST_F(LightSetLibraryTest, ANullNameIsTheBuiltInDefaultAndAnEmptyOneAScriptError)
{
    // No test here looks at this set; the package holds no "default" file, so all three built-ins
    // are made by code.
    game.compiled("dusk", "");
    ASSERT_TRUE(game.start()) << game.log->lastText();
    LightSetLibrary& library = *game.library;
    library.installDefaults();
    ASSERT_EQ(library.count(), 3);

    // The cast picks the overload for const char*, since request() also takes a std::string.
    const LightSet* const fallback = library.request(static_cast<const char*>(nullptr), false);
    ASSERT_NE(fallback, nullptr);
    // The built-in default equals a newly made record of that name, flags included, so it does not
    // carry the compiled flag.
    EXPECT_EQ(*fallback, LightSet("default"));
    EXPECT_EQ(library.request("default", false), fallback);
    EXPECT_EQ(game.log->recordCount(), 0);

    // Unlike a null name, an empty one gets no fallback: it is reported, yields null and adds no
    // record.
    EXPECT_EQ(library.request("", false), nullptr);
    EXPECT_EQ(game.messages(), std::vector<std::string> {"Can't request lightset with empty NAME!! []"});
    EXPECT_EQ(library.count(), 3);
}

TEST_F(LightSetLibraryTest, BuiltInsAreMadeOnlyWhereThePackagesHaveNoFile)
{
    game.compiled("default", "exterior\nmain 0 0 255\n");
    ASSERT_TRUE(game.start()) << game.log->lastText();
    LightSetLibrary& library = *game.library;
    library.installDefaults();
    // Two and not three: "default" has a file in the package, so only the sprite set and the
    // selection set are made.
    EXPECT_EQ(library.count(), 2);

    const LightSet* const sprite = library.request("lsdefaultsprite", false);
    ASSERT_NE(sprite, nullptr);
    // Both blocks are checked because the sprite set departs from a new record, whose exterior
    // main colour is red: global, ambient and env are white and the rest black.
    for (const LightingBlock* block : {&sprite->exterior, &sprite->interior}) {
        EXPECT_EQ(block->global, (Colour {1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(block->main, (Colour {0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(block->ambient, (Colour {1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(block->diffuse, (Colour {0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(block->specular, (Colour {0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(block->env, (Colour {1.0f, 1.0f, 1.0f}));
    }
    EXPECT_EQ(sprite->shadowDensity, 16.0f);
    EXPECT_EQ(*library.request("selection_default", false), LightSet("selection_default"));

    // "default" comes from its file at its first request.
    const LightSet* const fromFile = library.request(static_cast<const char*>(nullptr), false);
    ASSERT_NE(fromFile, nullptr);
    // The flag and the blue main colour tell the file's record from a built-in one, and the count
    // rises from 2 to 3 only now.
    EXPECT_EQ(fromFile->flags, LightSet::FLAG_COMPILED);
    EXPECT_EQ(fromFile->exterior.main, (Colour {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(library.count(), 3);

    // Emptying deletes every record; the built-ins come back with the next install.
    library.releaseAll();
    EXPECT_EQ(library.count(), 0);
}

TEST_F(LightSetLibraryTest, MissingFilesFailAndLeaveNoRecord)
{
    game.compiled("dusk", "");
    ASSERT_TRUE(game.start()) << game.log->lastText();
    LightSetLibrary& library = *game.library;
    // The quiet request comes first, while the log is empty. The same name asked for again with
    // false must then log exactly one warning, which also shows that the first failure left no
    // record behind.
    EXPECT_EQ(library.request("cellar", true), nullptr);
    EXPECT_EQ(game.log->recordCount(), 0);
    EXPECT_EQ(library.request("cellar", false), nullptr);
    ASSERT_EQ(game.log->recordCount(), 1);
    EXPECT_EQ(game.log->record(0).kind, LOG_WARNING);
    EXPECT_NE(game.log->lastText().find("[cellar]"), std::string::npos) << game.log->lastText();
    EXPECT_EQ(library.count(), 0);

    LightSet record("dusk");
    // "dusk" is in the package, so the refusal is due to the refresh and not to a missing file.
    EXPECT_FALSE(library.load(record, "dusk", true, false));
    EXPECT_EQ(game.log->lastText(), "Refresh load NOT valid in release exe");
    EXPECT_EQ(game.log->record(game.log->recordCount() - 1).kind, LOG_ERROR);
}

TEST_F(LightSetLibraryTest, BrokenFilesAreRefusedAndShortOnesFillTheirLeadingFields)
{
    LightSet stored("harbour");
    // Three different values, so the blue one alone can show where a shortened record ends.
    stored.exterior.global = {0.25f, 0.5f, 0.75f};
    stored.shadowSoft = 3.0f;
    MemoryStream record;
    ASSERT_EQ(stored.write(record), LightSet::SIZE);
    const std::string raw = test::contentsOf(record);
    MemoryStream packedStream;
    ASSERT_TRUE(writeLightSetFile(stored, packedStream));
    const std::string packed = test::contentsOf(packedStream);
    // The first byte tells the two forms apart; without this check the damaged and boastful cases
    // below might not be altering a packed file at all.
    ASSERT_EQ(static_cast<uint8_t>(packed[0]), PACKED_ZLIB);

    // Keeps the header and overwrites all of the body, so the file still announces packed data but
    // cannot be unpacked.
    std::string damaged = packed;
    for (size_t i = PackedBlockHeader::SIZE; i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(0xA5);
    // Bytes 5 to 8 become FF FF FF 7F, read from the low byte up as 2147483647. The claim must
    // lead to a refusal although the body itself is intact.
    std::string boastful = packed;
    for (size_t i = 5; i < 9; ++i) // the unpacked size: far more than a light set
        boastful[i] = static_cast<char>(i == 8 ? 0x7F : 0xFF);

    // Raw and packed records both load, and bytes after a whole record are ignored. The short case
    // keeps 140 bytes: 128 of name, 4 of flags and two floats of 4, so blue is the first value cut
    // off.
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        float globalBlue;
        float shadowSoft;
    } cases[] = {
        {"whole", raw, true, 0.75f, 3.0f},
        {"packed", packed, true, 0.75f, 3.0f},
        {"longer", raw + "bytes after the record", true, 0.75f, 3.0f},
        // The name, the flags and exterior global's red and green.
        {"short", raw.substr(0, 140), true, 0.0f, 0.0f},
        {"empty", "", false, 0.0f, 0.0f},
        {"damaged", damaged, false, 0.0f, 0.0f},
        {"boastful", boastful, false, 0.0f, 0.0f},
    };
    // All files go in before start(), as the package is built there.
    for (const auto& c : cases)
        game.file(std::string(c.name) + ".ls", c.bytes);
    ASSERT_TRUE(game.start()) << game.log->lastText();
    LightSetLibrary& library = *game.library;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.log->clear();
        const LightSet* const set = library.request(c.name, false);
        EXPECT_EQ(set != nullptr, c.loads) << game.log->lastText();
        if (!c.loads) {
            EXPECT_EQ(game.log->lastText(), "Invalid data format in [" + std::string(c.name) + ".ls]");
            EXPECT_EQ(game.log->record(game.log->recordCount() - 1).kind, LOG_ERROR);
            continue;
        }
        EXPECT_EQ(game.log->recordCount(), 0);
        // The file stores the name "harbour", yet the record is called what was requested.
        EXPECT_EQ(set->nameView(), c.name);
        EXPECT_EQ(set->flags, LightSet::FLAG_COMPILED);
        EXPECT_EQ(set->exterior.global[0], 0.25f);
        EXPECT_EQ(set->exterior.global[2], c.globalBlue);
        EXPECT_EQ(set->shadowSoft, c.shadowSoft);
        // This holds for the short file too, which ends long before the density: a field the file
        // lacks keeps a new record's value and is not cleared to zero.
        EXPECT_EQ(set->shadowDensity, 16.0f);
    }
    // The four files that load; the refused ones leave no record, and no built-ins were installed.
    EXPECT_EQ(library.count(), 4);
}

} // namespace
} // namespace kv
