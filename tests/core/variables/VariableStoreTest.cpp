/*
 * Exercises the global and locale variable stores and the VariablesCore that owns a globals store.
 * Tests build trees from indented source text, write them to a stream, and check the returned byte
 * count, the exact bytes or the tree read back. Three stream forms are covered: a whole tree in a
 * single file, one resource attached at a path, and the save block holding cells marked
 * persistent. Refusals show as negative results, and their wording is checked through a
 * ScopedLogger, which has to exist before the call that logs. Streams are read from the start, so
 * a reused one is rewound first.
 */
#include "VariableFixture.h"
#include "core/log/Logger.h"
#include "core/variables/ScriptGlobals.h"
#include "core/variables/ScriptLocales.h"
#include "core/variables/VariablesCore.h"
#include "core/stream/FileStream.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::le;
using test::recordOf;
using test::sourceOf;

// The per-resource form of a tree made from `source`.
std::string resourceOf(const std::string& path, std::string_view source, std::string_view rootName)
{
    // The check is an EXPECT because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a string.
    MemoryStream stream;
    EXPECT_GE(ScriptVariableTemplate::writeResource(stream, path, *test::treeFrom(source, rootName)), 0);
    return test::contentsOf(stream);
}

TEST(VariableStores, Descriptors)
{
    const ScriptGlobals globals;
    const ScriptLocales locales;
    EXPECT_EQ(globals.typeId(), 33);
    EXPECT_EQ(locales.typeId(), 34);
    EXPECT_STREQ(globals.title(), "Game global variables data");
    EXPECT_STREQ(locales.title(), "Game locales variables data");
    EXPECT_STREQ(globals.packageMask(), "var");
    EXPECT_STREQ(locales.packageMask(), "loc");
    EXPECT_STREQ(globals.kindName(), "globals");
    EXPECT_STREQ(locales.kindName(), "locale");
    EXPECT_FALSE(globals.localized());
    EXPECT_TRUE(locales.localized());
    // The casts give both list elements one pointer type; without them the braced list has no
    // common type to deduce and the loop does not compile.
    for (const ScriptVariableTemplate* store : {static_cast<const ScriptVariableTemplate*>(&globals),
                                                static_cast<const ScriptVariableTemplate*>(&locales)}) {
        EXPECT_STREQ(store->sourceExtension(), ".xls");
        EXPECT_STREQ(store->compiledExtension(), ".txt4");
        EXPECT_STREQ(store->auxExtension(), ".ptxt4");
        EXPECT_FALSE(store->enabled());
    }
}

TEST(VariableStores, CompileIsRefused)
{
    ScopedLogger log;
    ScriptGlobals globals;
    EXPECT_FALSE(globals.compile("a.xls", "a.txt4", "a"));
    EXPECT_EQ(log->lastText(), "Stream save not possible in release exe");
}

TEST(VariableStores, SingleFileRoundTripReplacesTheOldTree)
{
    ScopedLogger log;
    ScriptGlobals globals;
    // A store has no root until something creates it, so writing at this point must fail with -1
    // and leave a message naming the package.
    MemoryStream none;
    EXPECT_EQ(globals.writeSingle(none, "globals"), -1);
    EXPECT_EQ(log->lastText(), "Can't write single data package to globals: Create first");

    const std::string file = recordOf("system array\n"
                                      "  SF_ui_title string \"Lighthouse\"\n");
    // This child is absent from the file. The exact source comparison after the read would show it
    // if reading merged into the old tree instead of replacing it.
    globals.ensureRoot().appendChild("stale");
    MemoryStream in = test::memoryStreamOf(file);
    EXPECT_EQ(globals.readSingle(in, "globals"), static_cast<int32_t>(file.size()));
    EXPECT_EQ(sourceOf(*globals.root()), "system array\n"
                                         "  SF_ui_title string \"Lighthouse\"\n");

    MemoryStream out;
    EXPECT_EQ(globals.writeSingle(out, "globals"), static_cast<int32_t>(file.size()));
    EXPECT_EQ(test::contentsOf(out), file);

    // The writer reserves room ahead; on a file that must not add bytes.
    test::TempDir dir;
    // The memory stream above cannot stand in for this case: the file must end up exactly as long
    // as the returned count, with no trace of the reserved room.
    auto onDisk = FileStream::create(dir.file("globals.txt4"));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(globals.writeSingle(*onDisk, "globals"), static_cast<int32_t>(file.size()));
    // The stream is released before the file is read back by name, so the comparison sees the
    // finished file.
    onDisk.reset();
    EXPECT_EQ(dir.read("globals.txt4"), file);
}

TEST(VariableStores, ADamagedSingleFileKeepsWhatWasRead)
{
    ScopedLogger log;
    ScriptLocales locales;
    const std::string file = recordOf("a string \"x\"\n"
                                      "b string \"y\"\n");
    // Dropping the last four bytes damages the end of the record, where b is stored, and leaves a
    // whole. The read reports failure, yet the root exists and still holds a with its value, so a
    // negative result here does not mean an untouched store.
    MemoryStream in = test::memoryStreamOf(file.substr(0, file.size() - 4));
    EXPECT_LT(locales.readSingle(in, "locale"), 0);
    EXPECT_EQ(log->lastText(), "Can't read single-file variables [locale] data");
    ASSERT_NE(locales.root(), nullptr);
    EXPECT_EQ(locales.root()->childAt(0)->text(), "x");
}

TEST(VariableStores, AResourceIsAttachedAtItsLowerCasedPath)
{
    ScopedLogger log;
    ScriptGlobals globals;
    // The dotted path becomes nested arrays: "Sounds.Door" gives sounds, then door below it, and
    // the resource's own cells go under door.
    const std::string file = resourceOf("Sounds.Door", "open string \"door_open.wav\"\n", "door");
    MemoryStream in = test::memoryStreamOf(file);
    EXPECT_EQ(globals.readResource(in, "door.txt4"), static_cast<int32_t>(file.size()));
    EXPECT_EQ(sourceOf(*globals.root()), "sounds array\n"
                                         "  door array\n"
                                         "    open string \"door_open.wav\"\n");
    // The stream keeps the path as it was written, capitals included: a two-byte length of 11 and
    // then 11 characters, 13 bytes in total. Lower-casing therefore happens on reading.
    EXPECT_EQ(file.substr(0, 13), le<uint16_t>(11) + "Sounds.Door");
}

TEST(VariableStores, MalformedResourcesAreRefused)
{
    // This resource starts with a two-byte length of 3 followed by "a.b". Overwriting the first
    // two bytes changes just the length, and keeping four bytes leaves two of the three path
    // characters.
    const std::string good = resourceOf("a.b", "x number 1\n", "b");
    std::string longPath = good;
    longPath.replace(0, 2, le<uint16_t>(1024));
    struct Case {
        const char* what;
        std::string bytes;
        std::string firstMessage;
    };
    const Case cases[] = {
        {"no bytes", "", "Can't read script variables data from variable resource [r]"},
        {"path length 1024", longPath, "Variable resource path length 1024 is above 1023"},
        {"path cut short", good.substr(0, 4), "Can't read script variables data from variable resource [r]"},
        {"tree cut short", good.substr(0, good.size() - 2), "Variable data is cut short at [x]"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        ScriptGlobals globals;
        MemoryStream in = test::memoryStreamOf(c.bytes);
        EXPECT_EQ(globals.readResource(in, "r"), -1) << c.what;
        // The first record holds the specific cause and the last one the general failure. Where no
        // specific cause is logged, both checks see the same text.
        EXPECT_EQ(log->record(0).text, c.firstMessage) << c.what;
        EXPECT_EQ(log->lastText(), "Can't read script variables data from variable resource [r]") << c.what;
        // A refused resource must not leave a root behind, unlike a damaged single file, which
        // keeps what was read.
        EXPECT_EQ(globals.root(), nullptr) << c.what;
    }
    ScopedLogger log;
    MemoryStream out;
    // The writer applies the same limit as the reader: 1023 bytes is the longest path, so 1024 is
    // refused before a resource could be made that cannot be read.
    EXPECT_EQ(ScriptVariableTemplate::writeResource(out, std::string(1024, 'p'), ScriptVariable("t")), -1);
    EXPECT_EQ(log->lastText(), "Variable resource path length 1024 is above 1023");
}

// The save block of a globals store holding `source`.
class SaveBlock : public ::testing::Test {
protected:
    // Reuses the store's root but clears it first, so a test can call this again to swap in a
    // different tree between saving and restoring. References to cells from an earlier load must
    // not be used afterwards.
    ScriptVariable& load(std::string_view source)
    {
        ScriptVariable& root = globals.ensureRoot();
        root.clear();
        VariableSourceError error;
        EXPECT_TRUE(parseVariableSource(source, root, error)) << error.message;
        return root;
    }
    // The path must name a cell of the loaded tree, since the lookup result is used without a
    // check.
    void persist(const char* path) { globals.root()->get(path)->setPersistent(true); }
    std::string saved()
    {
        MemoryStream out;
        EXPECT_GE(globals.write(out), 0);
        return test::contentsOf(out);
    }
    // Each call reads from a fresh stream at position 0 and hands back the store's own result: the
    // bytes consumed, or a negative value on failure.
    int32_t restore(const std::string& bytes)
    {
        MemoryStream in = test::memoryStreamOf(bytes);
        return globals.read(in);
    }

    // Declared before the store, so it is constructed first and destroyed last, and covers the
    // store's whole lifetime.
    ScopedLogger log;
    ScriptGlobals globals;
};

TEST_F(SaveBlock, WithoutATreeNothingIsSavedOrRead)
{
    MemoryStream stream;
    EXPECT_EQ(globals.write(stream), -1);
    EXPECT_EQ(log->lastText(), "[Game global variables data] data not created");
    EXPECT_EQ(globals.read(stream), -1);
}

TEST_F(SaveBlock, PersistentCellsAreSavedInPreOrder)
{
    load("a number 1\n"
         "  b string \"hi\"\n"
         "  c boolean true\n"
         "d array\n"
         "  e wstring \"\\u0410\"\n");
    // The marks are set in a different order from the tree, so the expected bytes show that the
    // order comes from walking the tree, parent before child. The unmarked c is left out, and so
    // is the array d, although its child e is saved.
    persist("a.b");
    persist("a");
    persist("d.e");
    // The block is a count followed by entries, each made of a four-byte path length, the path, a
    // four-byte type and the value. A number is a four-byte float. Strings carry a two-byte
    // length, which for the wide string counts characters: one character gives 1, followed by two
    // bytes.
    const std::string expected = le<int32_t>(3) +                                          //
                                 le<int32_t>(1) + "a" + le<int32_t>(4) + le(1.0f) +        //
                                 le<int32_t>(3) + "a.b" + le<int32_t>(2) + le<uint16_t>(2) + "hi" +
                                 le<int32_t>(3) + "d.e" + le<int32_t>(3) + le<uint16_t>(1) + le(u'\u0410');
    EXPECT_EQ(saved(), expected);
}

TEST_F(SaveBlock, ValuesRoundTripAndAbsentCellsKeepTheirValues)
{
    load("a number 1\n"
         "b string \"saved\"\n"
         "c boolean false\n");
    persist("a");
    persist("b");
    const std::string block = saved();

    load("a number 5\n"
         "b string \"changed\"\n"
         "c boolean true\n");
    // Here c is marked but has no entry in the block, so it must keep true. The new a and b are
    // not marked, so finding them persistent at the end shows that restoring sets the mark.
    persist("c");
    EXPECT_EQ(restore(block), static_cast<int32_t>(block.size()));
    EXPECT_EQ(sourceOf(*globals.root()), "a number 1\n"
                                         "b string \"saved\"\n"
                                         "c boolean true\n");
    for (const char* path : {"a", "b", "c"})
        EXPECT_TRUE(globals.root()->get(path)->persistent()) << path;
}

TEST_F(SaveBlock, ADeletedVariableIsLoggedOnceAndTheRestLoads)
{
    load("gone array\n"
         "  x number 3\n"
         "kept number 4\n");
    persist("gone.x");
    persist("kept");
    const std::string block = saved();

    load("kept number 0\n");
    // Cleared so that the record count below covers the restore alone.
    log->clear();
    // The full size is returned even though gone.x has no cell to go to: its value still has to be
    // consumed, or the entry for kept would be read from the wrong offset.
    EXPECT_EQ(restore(block), static_cast<int32_t>(block.size()));
    EXPECT_EQ(globals.root()->get("kept")->number(), 4.0f);
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->record(0).text, "Variable format changed: Ignoring deleted variable [gone.x]");
}

TEST_F(SaveBlock, ASavedTypeReplacesTheCurrentOne)
{
    load("v string \"text now\"\n");
    persist("v");
    const std::string block = saved();
    // The cell is a number when the block arrives; the type stored in the block wins over the one
    // in the tree.
    load("v number 2\n");
    restore(block);
    EXPECT_EQ(globals.root()->get("v")->type(), VARIABLE_STRING);
    EXPECT_EQ(globals.root()->get("v")->text(), "text now");
}

TEST_F(SaveBlock, CellsNamedRootAreLeftOut)
{
    ScriptVariable& root = load("a number 1\n"
                                "b array\n"
                                "  root number 2\n"
                                "    c number 3\n");
    root.setPersistent(true); // a script assigned the store's root
    persist("a");
    persist("b.root");
    persist("b.root.c");
    const std::string block = saved();
    // Four cells are marked, but the count is 2: the store's root and b.root are skipped, while a
    // and b.root.c are written, the latter under the path b.c.
    EXPECT_EQ(block.substr(0, 4), le<int32_t>(2));
    load("a number 0\n"
         "b array\n"
         "  c number 0\n");
    EXPECT_EQ(restore(block), static_cast<int32_t>(block.size()));
    // A cell named "root" adds nothing to the paths below it.
    EXPECT_EQ(globals.root()->get("b.c")->number(), 3.0f);
    EXPECT_EQ(globals.root()->get("a")->number(), 1.0f);
}

TEST_F(SaveBlock, APathOver1023BytesIsLeftOut)
{
    ScriptVariable* cell = &load("");
    // Seventeen names of 63 characters and 16 dots make 1087 bytes. Sixteen levels would give 1008
    // + 15 = 1023, which still fits, so 17 is the smallest depth that goes over.
    for (int32_t i = 0; i < 17; ++i)
        cell = &cell->appendChild(std::string(63, static_cast<char>('a' + i)));
    cell->setPersistent(true);
    EXPECT_EQ(saved(), le<int32_t>(0));
    // Comparing rfind from position 0 with 0 tests for a prefix, which spares the test from
    // spelling out the long path.
    EXPECT_EQ(log->lastText().rfind("Variable path [aaaa", 0), 0u);
}

TEST_F(SaveBlock, MalformedBlocksAreRefused)
{
    load("a array\n"
         "  b string \"value\"\n");
    persist("a.b");
    const std::string good = saved();
    // Overwrites bytes in place and keeps the length. Offsets in this block: count at 0, path
    // length at 4, "a.b" at 8, type at 11, string length at 15 and the five characters from 17, 22
    // bytes in all.
    auto patched = [&good](size_t at, const std::string& bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"no bytes", "", "Saved variables are cut short"},
        {"negative count", patched(0, le<int32_t>(-1)), "Saved variable count -1 is invalid"},
        {"hostile count", patched(0, le<int32_t>(1 << 30)), "Saved variable count 1073741824 is invalid"},
        {"negative path length", patched(4, le<int32_t>(-5)), "Saved variable path length -5 is invalid"},
        {"path length 1024", patched(4, le<int32_t>(1024)), "Saved variable path length 1024 is invalid"},
        {"unknown type", patched(11, le<int32_t>(12)), "Saved variable [a.b] has unknown type 12"},
        {"cut in the type", good.substr(0, 12), "Saved variables are cut short"},
        {"cut in the value", good.substr(0, good.size() - 1), "Saved variables are cut short at [a.b]"},
    };
    for (const Case& c : cases) {
        log->clear();
        EXPECT_LT(restore(c.bytes), 0) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
    }
    // Every proper prefix must fail, which covers a cut inside each field as well as between
    // fields.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_LT(restore(good.substr(0, n)), 0) << n << " bytes";
}

TEST(VariablesCoreRoots, TemporaryRootsFollowTheSetting)
{
    struct Case {
        int32_t setting;
        int32_t made;
    };
    // The setting is held between 0 and 1000 when roots are made: -4 gives none and 5000 gives
    // 1000.
    const Case cases[] = {{VariablesCore::DEFAULT_TEMP_ROOT_COUNT, 10}, {0, 0}, {3, 3}, {-4, 0}, {5000, 1000}};
    for (const Case& c : cases) {
        ScopedLogger log;
        VariablesCore core;
        core.setTempRootCount(c.setting);
        core.makeTempRoots();
        // The second call must not add to the first; with a setting of 3 the count stays 3, not 6.
        core.makeTempRoots();
        ASSERT_EQ(core.madeTempRootCount(), c.made) << c.setting;
        if (c.made > 0) {
            // Indexes start at 0 but names at 1, so the last root's name carries the count itself,
            // and an index equal to the count yields null.
            EXPECT_EQ(core.tempRoot(0)->name(), "locales_temp1");
            EXPECT_EQ(core.tempRoot(c.made - 1)->name(), "locales_temp" + std::to_string(c.made));
        }
        EXPECT_EQ(core.tempRoot(c.made), nullptr);
    }
    VariablesCore fresh;
    EXPECT_EQ(fresh.tempRootCount(), 10);
}

TEST(VariablesCoreRoots, SaveAndLoadGoThroughTheGlobals)
{
    ScopedLogger log;
    VariablesCore core;
    core.globals().ensureRoot().appendChild("score").setNumber(10.0f);
    core.globals().root()->childAt(0)->setPersistent(true);
    MemoryStream stream;
    ASSERT_GT(core.write(stream), 0);
    // Overwritten after saving, so the final 10 can come only from the block.
    core.globals().root()->childAt(0)->setNumber(0.0f);
    stream.setPosition(0);
    EXPECT_EQ(core.read(stream), stream.size());
    EXPECT_EQ(core.globals().root()->childAt(0)->number(), 10.0f);
}

} // namespace
} // namespace kv
