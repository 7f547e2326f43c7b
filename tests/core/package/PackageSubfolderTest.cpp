// Files one folder down from a rule's folder: packed as "<subfolder>\<name>",
// the way the game names a voice ("keeper\hello"), and found by that name.
#include "core/path/PathSlot.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// The packed name is the subfolder, a backslash and the file's stem, so voice/keeper/hello.ogg is
// found as keeper\hello. Extension and mask still pick the group: the same name exists once as
// .ogg under voice and once as .lip under morph.
TEST(PackageSubfolders, ASubfoldersFilesAreFoundByGroupBackslashName)
{
    // The last rule has no destination and so takes its files from the source root itself.
    test::PackageGame game("[data#.pak]\nvoice.ogg >> voice\nmorph.lip >> anims\ntop.txt >>\n");
    game.loose("voice/keeper_hello.ogg", "flat voice");
    game.loose("voice/keeper/hello.ogg", "keeper's hello");
    // The extension matches whatever its case, while the name keeps its own: this file is found as
    // keeper\Bye with .ogg.
    game.loose("voice/keeper/Bye.OGG", "keeper's bye");
    game.loose("voice/keeper/notes.txt", "not a voice");
    game.loose("voice/keeper/deeper/gone.ogg", "two levels down");
    game.loose("voice/visitor/hello.ogg", "visitor's hello");
    game.loose("anims/keeper/hello.lip", "keeper's lips");
    game.loose("root.txt", "at the root");
    game.loose("voice/inside.txt", "below the root");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());

    const struct {
        const char* name;
        const char* extension;
        const char* mask;
        const char* bytes; // null: not in the package
    } cases[] = {
        {"keeper\\hello", ".ogg", "voice", "keeper's hello"},
        {"keeper\\Bye", ".ogg", "voice", "keeper's bye"},
        {"visitor\\hello", ".ogg", "voice", "visitor's hello"},
        {"keeper_hello", ".ogg", "voice", "flat voice"},
        {"keeper\\hello", ".lip", "morph", "keeper's lips"},
        {"keeper\\hello", ".ogg", "", "keeper's hello"},
        {"root", ".txt", "top", "at the root"},
        // Names are matched exactly, as every other name.
        {"keeper/hello", ".ogg", "voice", nullptr},
        {"Keeper\\hello", ".ogg", "voice", nullptr},
        {"hello", ".ogg", "voice", nullptr},
        {"keeper\\notes", ".txt", "voice", nullptr},
        {"keeper\\notes", ".ogg", "voice", nullptr},
        // One level only.
        {"keeper\\deeper\\gone", ".ogg", "voice", nullptr},
        {"deeper\\gone", ".ogg", "voice", nullptr},
        // A rule without a folder packs the root's own files, not the other
        // rules' folders.
        {"voice\\inside", ".txt", "top", nullptr},
    };
    for (const auto& c : cases) {
        const bool present = game.db->find(c.extension, c.name, c.mask) != NO_PACKAGE_FILE;
        EXPECT_EQ(present, c.bytes != nullptr) << c.name << c.extension << "@" << c.mask;
        // The row with an empty mask is checked for presence only, and a null text means there is
        // nothing to load.
        if (c.bytes && c.mask[0] != '\0') {
            EXPECT_EQ(game.load(c.name, c.extension, c.mask), c.bytes) << c.name << c.extension;
        }
    }
}

TEST(PackageSubfolders, ANameTooLongOrTakenTwiceFailsTheBuild)
{
    // The limit of 63 counts subfolder, backslash and stem, but not the extension.
    const std::string longFolder(40, 'g');
    const std::string longStem(23, 'n'); // 40 + 1 + 23 = 64 characters
    const std::string fitsStem(22, 'n'); // 63 characters
    // Two cases need a file system that allows a backslash in a file name and tells hello.ogg from
    // hello.OGG; there both files claim the name keeper\hello. The flat keeper_hello differs from
    // it, so that pair can be packed together.
    const struct {
        std::string first;
        std::string second; // empty: no second file
        bool built;
        std::string message;
    } cases[] = {
        {"voice/" + longFolder + "/" + fitsStem + ".ogg", "", true, ""},
        {"voice/" + longFolder + "/" + longStem + ".ogg", "", false,
         "its name [" + longFolder + "\\" + longStem + "] is longer than 63 characters"},
        // A file whose own name holds a backslash meets the subfolder's.
        {"voice/keeper/hello.ogg", "voice/keeper\\hello.ogg", false,
         "its name [keeper\\hello] is already that of ["},
        {"voice/keeper/hello.ogg", "voice/keeper/hello.OGG", false, "its name [keeper\\hello] is already that of ["},
        {"voice/keeper/hello.ogg", "voice/keeper_hello.ogg", true, ""},
    };
    for (const auto& c : cases) {
        // A new game for each case keeps the files of one from clashing with those of the next.
        test::PackageGame game("[data#.pak]\nvoice.ogg >> voice\n");
        game.loose(c.first, "first");
        if (!c.second.empty())
            game.loose(c.second, "second");
        EXPECT_EQ(game.build(), c.built) << c.first << " " << c.second;
        if (!c.built) {
            const std::vector<std::string> texts = test::loggedTexts(game.log.get());
            ASSERT_GE(texts.size(), 2u);
            // The reason is the record before the last, since the failed write is logged after it.
            // Only part of the text is compared because the clash message goes on after its open
            // bracket.
            EXPECT_NE(texts[texts.size() - 2].find(c.message), std::string::npos) << texts[texts.size() - 2];
            EXPECT_EQ(texts.back().rfind("Can't write package [", 0), 0u) << "the package is not written";
        }
    }
}

TEST(PackageSubfolders, LooseLookupsTakeABackslashNameButNeverLeaveTheirFolder)
{
    test::PackageGame game("[data#.pak]\nvoice.ogg >> voice\n");
    ASSERT_TRUE(game.build());
    game.dir.write("game/bin/.movie/default/keeper/intro.ogv", "keeper's movie");
    // This file really exists one level above the movie folder, so the names below are refused for
    // where they lead, not because nothing is there.
    game.dir.write("game/bin/.movie/secret.ogv", "outside");
    ASSERT_TRUE(game.open());
    MemoryStream stream;
    ASSERT_TRUE(game.db->loadLoose(PATH_LOOSE_MOVIES, "keeper\\intro.ogv", stream));
    EXPECT_EQ(test::contentsOf(stream), "keeper's movie");

    // From .movie/default the first name climbs one level, the second enters keeper and climbs
    // two, ending in the same place, and the third starts at the root.
    for (const char* name : {"..\\secret.ogv", "keeper\\..\\..\\secret.ogv", "\\secret.ogv"}) {
        EXPECT_EQ(game.db->looseFilePath(PATH_LOOSE_MOVIES, name), "") << name;
        // The log is read before loadLoose runs, because that call may log a record of its own.
        EXPECT_EQ(game.log->lastText(), std::string("Refused path [") + name + "]: it leaves its folder");
        EXPECT_FALSE(game.db->loadLoose(PATH_LOOSE_MOVIES, name, stream)) << name;
    }
}

} // namespace
} // namespace kv
