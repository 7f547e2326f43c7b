// The sample game's variable sources compile, and say what the game expects.
#include "VariableSource.h"
#include "core/log/Logger.h"
#include "core/util/TextLines.h"
#include "core/variables/GameTitle.h"
#include "core/variables/VariablesCore.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Reads the demo's two variable sources from the samples folder and parses them into the globals
// and locales of one VariablesCore. The checks then go through that core: the folder name made
// from the game's title, and a few paths that have to exist.
std::string sampleFile(const std::string& relative)
{
    return readFileToString(KV_SAMPLES_DIR "/demo/" + relative);
}

TEST(SampleVariables, TheSourcesCompileAndNameTheGame)
{
    ScopedLogger log;
    VariablesCore core;
    VariableSourceError error;
    const std::string globals = sampleFile("variables/globals.vars");
    const std::string locale = sampleFile("locale/locale.vars");
    // An empty text ends the test here, before it reaches the parser.
    ASSERT_FALSE(globals.empty());
    ASSERT_FALSE(locale.empty());
    ASSERT_TRUE(parseVariableSource(globals, core.globals().ensureRoot(), error)) << error.line << error.message;
    ASSERT_TRUE(parseVariableSource(locale, core.locales().ensureRoot(), error)) << error.line << error.message;
    // The name is compared exactly, with two spaces in a row after Demo.
    EXPECT_EQ(gameFolderName(readGameTitle(core)), "Bellmoray Demo  The Lighthouse");
    for (const char* path : {"demo.visits", "demo.keeper", "system.mm_exit", "sounds.alias.alias_shared.button"})
        EXPECT_TRUE(core.globals().root()->test(path)) << path;
    EXPECT_TRUE(core.locales().root()->test("menu.greeting"));
}

} // namespace
} // namespace kv
