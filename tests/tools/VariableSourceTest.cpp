/*
 * Checks the text form of variable trees in both directions. parseVariableSource fills a root that
 * the caller owns, or returns false and leaves a line number and a message in VariableSourceError;
 * printVariableSource turns a tree back into text. Two spaces of indentation make one level, so a
 * line's place in the tree depends on the lines above it. The first tests compare printed text and
 * stored values, the later ones the reported errors, and every parse starts with a fresh root and
 * error.
 */
#include "VariableSource.h"
#include "core/variables/ScriptVariable.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(VariableSource, PrintingAndParsingGiveTheSameTree)
{
    // The text is already in the exact form the printer gives, so it must come back byte for byte.
    // It mixes names that need quotes (empty, with a space, with a #) with names that don't, and
    // keeps escapes only where the printer writes them.
    const std::string source = "system array\n"
                               "  SF_ui_title string \"Bellmoray: The Lighthouse\"\n"
                               "  volume number 0.1\n"
                               "  big number 3.4028235e+38\n"
                               "  windowed boolean false\n"
                               "  greeting wstring \"\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x99\x82 \\uD800\"\n"
                               "  \"\" string \"tab\\there \\\"quoted\\\" \\\\ \\x01\"\n"
                               "  \"two words\" empty\n"
                               "  \"a#b\" invalid\n"
                               "  \xD0\x98\xD0\xBC\xD1\x8F string \"\xD0\x94\xD0\xB0\"\n"
                               "levels 2d-array\n"
                               "  col array\n"
                               "    row number 1\n"
                               "    row number -2\n"
                               "  col array\n";
    ScriptVariable root("root");
    VariableSourceError error;
    ASSERT_TRUE(parseVariableSource(source, root, error)) << error.line << ": " << error.message;
    EXPECT_EQ(printVariableSource(root), source);
    // The value is held as a float, yet it prints as 0.1 again and not with the further digits of
    // the nearest float.
    EXPECT_EQ(root.get("system.volume")->number(), 0.1f);
    EXPECT_EQ(root.get("system.SF_ui_title")->text(), "Bellmoray: The Lighthouse");
    // Children are counted from 0, so this is the ninth line under system. Its six UTF-8 bytes in
    // the source become three, one for each letter.
    EXPECT_EQ(root.childAt(0)->childAt(8)->name(), "\xC8\xEC\xFF"); // stored in Windows-1251
    EXPECT_EQ(root.get("system.greeting")->wideText(), u"\u041F\u0440\u0438 \U0001F642 \xD800");
    EXPECT_EQ(root.childAt(0)->childAt(5)->text(), "tab\there \"quoted\" \\ \x01");
    // Both children of the first col are called row, and both are kept: equal names among siblings
    // don't replace each other.
    EXPECT_EQ(root.get("levels")->childAt(0)->childCount(), 2);
}

TEST(VariableSource, CommentsBlankLinesAndLineEnds)
{
    ScriptVariable root("root");
    VariableSourceError error;
    // Mixes both kinds of line end. The comment indented by three spaces would be an error on a
    // line with a variable, but comment lines take no part in the indentation, so b is still a
    // child of a.
    ASSERT_TRUE(parseVariableSource("# heading\r\n"
                                    "\r\n"
                                    "a number 1 # trailing\r\n"
                                    "   # indented comment\n"
                                    "  b string \"#not a comment\"   \n",
                                    root, error))
        << error.message;
    EXPECT_EQ(printVariableSource(root), "a number 1\n"
                                         "  b string \"#not a comment\"\n");
}

TEST(VariableSource, MalformedLinesAreReportedWithTheirNumber)
{
    struct Case {
        std::string source;
        int32_t line;
        std::string message;
    };
    const Case cases[] = {
        {"a numbr 1", 1, "unknown type 'numbr'"},
        {"a", 1, "a type is missing"},
        {"a array\n    b array", 2, "the line is indented more than one level below the line above"},
        {"  a array", 1, "the line is indented more than one level below the line above"},
        {"a array\n b array", 2, "the indentation is not a multiple of two spaces"},
        {"a array\n\tb array", 2, "tabs are not allowed in the indentation"},
        {"a boolean yes", 1, "a boolean is true or false"},
        {"a number 1,5", 1, "'1,5' is not a number"},
        {"a number", 1, "'' is not a number"},
        {"a string unquoted", 1, "a quoted text is expected"},
        {"a string \"open", 1, "the quoted text does not end"},
        {"a string \"bad \\q\"", 1, "unknown escape \\q"},
        {"a string \"\\x4\"", 1, "\\x needs 2 hexadecimal digits"},
        {"a string \"\xE2\x98\xBA\"", 1, "the text has characters the 8-bit code page cannot hold"},
        {"a string \"\xC3\"", 1, "the text is not valid UTF-8"},
        {"a string \"\xC0\x80\"", 1, "the text is not valid UTF-8"},
        {"\xE2\x98\xBA array", 1, "the name has characters the 8-bit code page cannot hold"},
        {std::string(64, 'n') + " array", 1, "the name is longer than 63 bytes"},
        {"\"a\\x00b\" array", 1, "the name holds a NUL character"},
        {"a array extra", 1, "unexpected text after the value"},
        {"a number 1 2", 1, "unexpected text after the value"},
        {"\"\" array\n\"\" array\n  x boolean maybe", 3, "a boolean is true or false"},
        {"a string \"" + std::string(65536, 'x') + "\"", 1, "the text is longer than 65,535 bytes"},
    };
    for (const Case& c : cases) {
        ScriptVariable root("root");
        VariableSourceError error;
        // Only the first 40 bytes name the case, since one source is over 65,000 characters long.
        EXPECT_FALSE(parseVariableSource(c.source, root, error)) << c.source.substr(0, 40);
        EXPECT_EQ(error.line, c.line) << c.source.substr(0, 40);
        EXPECT_EQ(error.message, c.message) << c.source.substr(0, 40);
    }
}

TEST(VariableSource, TreesStopShortOfTheReadersDepthLimit)
{
    std::string source;
    // Each line is nested in the one before, so line n holds a variable n levels below the root.
    // The error has to fall on line MAX_DEPTH, the last one, which means that every shallower
    // level was accepted.
    for (int32_t level = 0; level < ScriptVariable::MAX_DEPTH; ++level)
        source += std::string(static_cast<size_t>(level) * 2, ' ') + "d array\n";
    ScriptVariable root("root");
    VariableSourceError error;
    EXPECT_FALSE(parseVariableSource(source, root, error));
    EXPECT_EQ(error.line, ScriptVariable::MAX_DEPTH);
    EXPECT_EQ(error.message, "the tree is deeper than 255 levels");
}

} // namespace
} // namespace kv
