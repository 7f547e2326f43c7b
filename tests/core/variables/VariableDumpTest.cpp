/*
 * Checks the XML text that a variable tree is dumped to and the file names such dumps get. A tree
 * parsed from source text is built into an XmlDocument and written to a memory stream, and the
 * bytes are compared whole; the name mapping is checked by a table and then by a real save into a
 * temporary folder.
 */
#include "VariableFixture.h"
#include "core/variables/VariableDump.h"
#include "core/xml/XmlDocument.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(VariableDump, CellsNestAsVarElementsWithTheValueLast)
{
    const auto tree = test::treeFrom("lamp number 2.5\n"
                                     "  wick empty\n"
                                     "  oil string \"<full>\"\n");
    XmlDocument document;
    // The fixture wraps the cells in a root array, so childAt(0) is lamp and root itself does not
    // show up in the output.
    buildVariableDump(*tree->childAt(0), document);
    MemoryStream stream;
    ASSERT_GE(document.write(stream, {}, VARIABLE_DUMP_STYLESHEET), 0);
    EXPECT_EQ(test::contentsOf(stream), "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n"
                                        "<?xml-stylesheet type='text/xsl' href='variables.xsl'?>\r\n"
                                        "\r\n  <globals>"
                                        "\r\n    <var id='lamp' type='number'>"
                                        "\r\n      <var id='wick' type='empty'/>"
                                        "\r\n      <var id='oil' type='string'>"
                                        "\r\n        <value>&lt;full&gt;</value>"
                                        "\r\n      </var>"
                                        "\r\n      <value>2.500000</value>"
                                        "\r\n    </var>"
                                        "\r\n  </globals>");
}

TEST(VariableDump, NamesNeverLeadOutOfTheDumpFolder)
{
    struct Case {
        std::string path;
        std::string name;
    };
    // Slashes and backslashes become one underscore each, and pairs of dots are replaced from the
    // left. In the third case "..." gives "__." and the following "\..\" gives four underscores.
    const Case cases[] = {
        {"globals.root.a.b", "globals.root.a.b"},
        {"globals.root.a/b", "globals.root.a_b"},
        {"globals.root...\\..\\x", "globals.root__.____x"},
        {"globals.root.a..b", "globals.root.a__b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(variableDumpName(c.path), c.name) << c.path;

    test::TempDir dir;
    ScriptVariable cell("../../escape");
    const std::string file = dir.file("var/" + variableDumpName("globals.root.../../escape") + ".xml");
    ASSERT_TRUE(saveVariableDump(cell, file));
    EXPECT_NE(dir.read("var/globals.root__.____escape.xml"), "");
}

} // namespace
} // namespace kv
