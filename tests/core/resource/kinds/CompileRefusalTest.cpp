// The compile paths of light sets and sky data read and parse their sources
// and then refuse, as the release engine writes no data files. The refusal
// comes before the target is touched: a compiled file already there stays
// whole, and none is created where there was none.
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "core/resource/ResourceGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

TEST(CompileRefusal, LightSetsAndSkiesRefuseWithoutTouchingTheTarget)
{
    test::ResourceGame game;
    game.file("harbour.sky", std::string(KvSkyDataInstance::FILE_SIZE, '\0'));
    ASSERT_TRUE(game.start()) << game.log->lastText();
    game.dir.write("src/harbour-lights.txt", "exterior\nambient 10 20 30\n");
    game.dir.write("src/harbour-sky.txt", "[day]\n(clear)\nfogtime 20\n");
    const std::string compiledBefore = "the compiled file that shipped";
    const struct {
        std::function<std::unique_ptr<DataManager>(ResourceContext&)> make;
        const char* source;
        std::vector<std::string> parserReports;
    } cases[] = {
        {[](ResourceContext& context) { return std::make_unique<LightSetLibrary>(context); }, "src/harbour-lights.txt",
         {}},
        {[](ResourceContext& context) { return std::make_unique<SkyDataManager>(context); }, "src/harbour-sky.txt",
         {"Sky [harbour]: Expected 2 arg for [fogtime] (clear:day)",
          "Sky [harbour]: Expected 2 arg for [fogtime] (clear:day)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::unique_ptr<DataManager> manager = c.make(*game.context);
        for (const bool existing : {true, false}) {
            const std::string target = game.dir.file(existing ? "out/harbour.bin" : "out/absent.bin");
            if (existing)
                game.dir.write("out/harbour.bin", compiledBefore);
            game.log->clear();
            EXPECT_FALSE(manager->compile(game.dir.file(c.source), target, "harbour"));
            std::vector<std::string> expected = c.parserReports;
            expected.push_back("Stream save not possible in release exe");
            expected.push_back("Failed while write to file [" + target + "]");
            EXPECT_EQ(game.messages(), expected);
            if (existing)
                EXPECT_EQ(game.dir.read("out/harbour.bin"), compiledBefore);
            else
                EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
}

} // namespace
} // namespace kv
