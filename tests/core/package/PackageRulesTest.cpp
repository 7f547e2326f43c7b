/*
 * Hands lists of rule lines to parseResourceRules and compares the packages and rules it fills in
 * with expected values, field by field. A bracketed name starts a package, and the rules after it
 * belong to that package until the next header. ScopedLogger catches what the parser logs, so the
 * number of records can be checked as well as their text. The last test goes through
 * loadResourceRules instead, to cover the same format read from disk.
 */
#include "core/log/Logger.h"
#include "core/package/ResourceRules.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ResourceRules, RuleLinesParseIntoTheirFields)
{
    // Values stand in the order flags, mask, source extension, target extension, pluses of the
    // mask, destination, pluses of the destination. A leading '-' sets 0x2, '~' sets 0x4 and
    // closed brackets round the destination set 0x8, so "-~debug.txt >> [dbg]" gives 0xE. Without
    // "->" the target extension equals the source one. In "a b++c.x>>" the mask starts again after
    // the pluses, and the ">>" with no space before it stays in the extension.
    const struct {
        const char* line;
        Rule expected;
    } cases[] = {
        {"+models.mh4->.mx4 >> [+objects]", {0x8, "models", ".mh4", ".mx4", 1, "objects", 1}},
        {"scenes.ms4 >> scenes", {0, "scenes", ".ms4", ".ms4", 0, "scenes", 0}},
        {"-~debug.txt >> [dbg]", {0x2 | 0x4 | 0x8, "debug", ".txt", ".txt", 0, "dbg", 0}},
        {"~tex.dds >> textures", {0x4, "tex", ".dds", ".dds", 0, "textures", 0}},
        {".lua >> scripts", {0, "", ".lua", ".lua", 0, "scripts", 0}},
        {"a b++c.x>>\t ++deep/dir \t", {0, "c", ".x>>", ".x>>", 2, "deep/dir", 2}},
        {"m.ext >> [open", {0, "m", ".ext", ".ext", 0, "[open", 0}},
        {"m.ext >> [+]", {0x8, "m", ".ext", ".ext", 0, "", 1}},
        {"m.->x >> d", {0, "m", ".", "x", 0, "d", 0}},
        {"m.-> >> d", {0, "m", ".", "", 0, "d", 0}},
        {"m->.x >> d", {0, "m->", ".x", ".x", 0, "d", 0}},
        {"\t#note.x >> d", {0, "#note", ".x", ".x", 0, "d", 0}},
        {"m.x >>", {0, "m", ".x", ".x", 0, "", 0}},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        std::vector<RulesPackage> packages;
        ASSERT_TRUE(parseResourceRules({"[data#.pak]", c.line}, packages)) << c.line << ": " << log->lastText();
        ASSERT_EQ(packages.size(), 1u);
        ASSERT_EQ(packages[0].rules.size(), 1u) << c.line;
        const Rule& rule = packages[0].rules[0];
        EXPECT_EQ(rule.flags, c.expected.flags) << c.line;
        EXPECT_EQ(rule.mask, c.expected.mask) << c.line;
        EXPECT_EQ(rule.sourceExtension, c.expected.sourceExtension) << c.line;
        EXPECT_EQ(rule.targetExtension, c.expected.targetExtension) << c.line;
        EXPECT_EQ(rule.maskPlusCount, c.expected.maskPlusCount) << c.line;
        EXPECT_EQ(rule.destination, c.expected.destination) << c.line;
        EXPECT_EQ(rule.destinationPlusCount, c.expected.destinationPlusCount) << c.line;
        EXPECT_EQ(log->recordCount(), 0) << c.line;
    }
}

TEST(ResourceRules, HeadersStartPackagesInFileOrder)
{
    std::vector<RulesPackage> packages;
    // Text outside the brackets stays out of the name, blank and '#' lines add nothing, and a
    // header without rules still yields a package.
    ASSERT_TRUE(parseResourceRules({"# the game's packages", "[data#.pak]", "scenes.ms4 >> scenes", "models.mx4 >> m",
                                    "-[loc$#.pak] trailing", " ", "text.txt4 >> [t]", "~[empty.pak]"},
                                   packages));
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[0].name, "data#.pak");
    EXPECT_TRUE(packages[0].hasHash);
    EXPECT_FALSE(packages[0].hasDollar);
    EXPECT_EQ(packages[0].rules.size(), 2u);
    EXPECT_EQ(packages[1].name, "loc$#.pak");
    EXPECT_TRUE(packages[1].hasDollar);
    EXPECT_EQ(packages[1].rules.size(), 1u);
    EXPECT_EQ(packages[2].name, "empty.pak");
    EXPECT_FALSE(packages[2].hasHash);
    EXPECT_TRUE(packages[2].rules.empty());
}

TEST(ResourceRules, LongMasksKeepTheCharactersNearestTheDot)
{
    ScopedLogger log;
    const std::string mask(130, 'm');
    std::vector<RulesPackage> packages;
    ASSERT_TRUE(parseResourceRules({"[p#]", "x" + mask + "end.e >> d"}, packages));
    // The line offers 1 + 130 + 3 = 134 mask characters and the last 127 survive, so the 7 that
    // don't fit leave one log record each.
    EXPECT_EQ(packages[0].rules[0].mask, std::string(124, 'm') + "end");
    EXPECT_EQ(log->recordCount(), 7); // "x" and six of the m are dropped
    EXPECT_EQ(log->lastText(), "Can't add string to start : Out of pre-allocated buffer size");
}

TEST(ResourceRules, MalformedRulesFailWithTheLineIndexAndText)
{
    const struct {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {{"[data#.pak", "a.b >> c"}, "0: Expected symbol ']' at package definition end: \n--\n[data#.pak\n--\n"},
        {{"# c", "[p#]", "no dot here >> d"},
         "2: Expected symbol '.' at package extension mask definition: \n--\nno dot here >> d\n--\n"},
        {{"[p#]", "  ", "m.x > d"}, "2: Expected symbol '>>' at package source definition: \n--\nm.x > d\n--\n"},
        {{"-[p#", "m.x >> d"}, "0: Expected symbol ']' at package definition end: \n--\n-[p#\n--\n"},
        {{"m.x >> d", "[p#]"}, "0: Expected package definition before the first rule: \n--\nm.x >> d\n--\n"},
        {{"[p#]", "m.x >> d", "[q#]", "broken"},
         "3: Expected symbol '.' at package extension mask definition: \n--\nbroken\n--\n"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        std::vector<RulesPackage> packages;
        EXPECT_FALSE(parseResourceRules(c.lines, packages)) << c.message;
        // In the first case the rule after the broken header has no package either, so a single
        // record shows that parsing stops at the first bad line.
        EXPECT_EQ(log->recordCount(), 1);
        EXPECT_EQ(log->lastText(), c.message);
        EXPECT_EQ(log->record(0).kind, LOG_ERROR);
    }
}

TEST(ResourceRules, TheFilesOwnLineNumbersNameLinesWhenGiven)
{
    ScopedLogger log;
    std::vector<RulesPackage> packages;
    ASSERT_TRUE(parseResourceRules({"[p#]", "a.x >> a", "b.y >> b"}, packages));
    EXPECT_EQ(packages[0].rules[0].line, 1) << "by index when no numbers are given";
    // The third argument runs parallel to the lines, so the rule at index 1 gets 7. The vector
    // still holds the earlier result, which the new parse replaces.
    ASSERT_TRUE(parseResourceRules({"[p#]", "a.x >> a", "b.y >> b"}, packages, {3, 7, 9}));
    EXPECT_EQ(packages[0].rules[0].line, 7);
    EXPECT_EQ(packages[0].rules[1].line, 9);
    EXPECT_FALSE(parseResourceRules({"[p#]", "broken"}, packages, {2, 5}));
    EXPECT_EQ(log->lastText(), "5: Expected symbol '.' at package extension mask definition: \n--\nbroken\n--\n");
}

TEST(ResourceRules, OverlongLinesAreCut)
{
    std::vector<RulesPackage> packages;
    const std::string destination(2000, 'd');
    ASSERT_TRUE(parseResourceRules({"[p#]", "m.x >> " + destination}, packages));
    // A line keeps 1023 characters; "m.x >> " takes 7 of them and leaves 1016 for the destination.
    EXPECT_EQ(packages[0].rules[0].destination.size(), 1023u - 7u);
    ASSERT_TRUE(parseResourceRules({"[" + std::string(300, 'n') + "]"}, packages));
    EXPECT_EQ(packages[0].name.size(), Rule::MAX_NAME);
}

TEST(ResourceRules, TheRulesFileIsReadFromDisk)
{
    test::TempDir dir;
    // Carriage returns must neither reach the fields nor turn the empty line into a rule.
    dir.write("data.txt", "  # comment after spaces\r\n\r\n[data#.pak]\r\n\tscenes.ms4 >> scenes\r\n");
    ScopedLogger log;
    std::vector<RulesPackage> packages;
    ASSERT_TRUE(loadResourceRules(dir.file("data.txt"), packages));
    ASSERT_EQ(packages.size(), 1u);
    ASSERT_EQ(packages[0].rules.size(), 1u);
    EXPECT_EQ(packages[0].rules[0].mask, "scenes");

    EXPECT_FALSE(loadResourceRules(dir.file("missing.txt"), packages));
    EXPECT_EQ(log->lastText(), "Expected game resources rules file at [" + dir.file("missing.txt") + "]");
    // A failed load also empties the vector, which held the package read above.
    EXPECT_TRUE(packages.empty());
}

} // namespace
} // namespace kv
