// Writing packages: a package is replaced whole or not at all.
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {
namespace {

// The package goes through the shared FileReplacement, which also syncs the
// folder after the rename: its temporary sits beside the package, and when
// that cannot be made the old package stays as it was.
TEST(PackageBuilder, APackageIsReplacedThroughTheSharedReplacement)
{
    test::PackageGame game("[data#.pak]\ntexts.txt >> texts\n");
    game.loose("texts/hello.txt", "old");
    ASSERT_TRUE(game.build());
    const std::string package = game.bin() + "/data000.pak";
    const std::string before = game.dir.read("game/bin/data000.pak");

    game.loose("texts/hello.txt", "new");
    game.dir.write("game/bin/data000.pak.tmp/blocker", "a folder where the temporary goes");
    EXPECT_FALSE(game.build());
    EXPECT_EQ(game.log->lastText(), "Can't create package [" + package + ".tmp]");
    EXPECT_EQ(game.dir.read("game/bin/data000.pak"), before);

    std::filesystem::remove_all(package + ".tmp");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    EXPECT_EQ(game.load("hello", ".txt", "texts"), "new");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(game.bin()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.txt", "data000.pak"})) << "no temporary is left";
}

} // namespace
} // namespace kv
