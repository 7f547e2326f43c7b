/*
 * Checks the text an XML document produces, down to line ends, indentation and escapes, and how it
 * is saved to disk. Tests build a tree from a root tag, write it to a memory stream and compare
 * the bytes. Those interested in the tags alone cut off a fixed header first. Others cover the
 * escape function by itself, the file name and folders chosen by saving, and the return of a
 * stream's error code.
 */
#include "core/math/PoseMatrix.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlDocument.h"
#include "core/xml/XmlEscape.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// A failed write is reported but does not stop the test, because the fatal ASSERT macros cannot be
// used in a function that returns a value.
std::string written(const XmlDocument& document, const std::string& doctype = {}, const std::string& stylesheet = {})
{
    MemoryStream stream;
    EXPECT_GE(document.write(stream, doctype, stylesheet), 0);
    return test::contentsOf(stream);
}

// Must stay above HEADER, which is built from it: constants in one source file are initialized in
// order of definition.
const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";
// The header without doctype and stylesheet.
const std::string HEADER = DECLARATION + "<?xml-stylesheet type='text/xsl' href=''?>\r\n";

TEST(XmlDocument, TheSampleDocumentByteForByte)
{
    XmlDocument document;
    XmlTag& root = document.addRoot("root");
    // Values are given printf style; the escaping shows up in the written text.
    root.addChild("a").setValue("%s", "x<y");
    EXPECT_EQ(written(document), DECLARATION +
                                     "<?xml-stylesheet type='text/xsl' href=''?>\r\n"
                                     "\r\n  <root>"
                                     "\r\n    <a>x&lt;y</a>"
                                     "\r\n  </root>");
}

TEST(XmlDocument, DoctypeStylesheetAndExtraTag)
{
    XmlDocument document;
    document.addRoot("first");
    XmlTag extra("extra");
    MemoryStream stream;
    // The doctype name is the file name without its extension, not the root tag's name. The extra
    // tag follows the document's own root at the same indentation.
    ASSERT_GE(document.write(stream, "objects.dtd", "view.xsl", &extra), 0);
    EXPECT_EQ(test::contentsOf(stream), DECLARATION +
                                            "<!DOCTYPE objects SYSTEM \"objects.dtd\">\r\n"
                                            "<?xml-stylesheet type='text/xsl' href='view.xsl'?>\r\n"
                                            "\r\n  <first/>"
                                            "\r\n  <extra/>");
}

TEST(XmlDocument, TagsAttributesAndValues)
{
    XmlDocument document;
    // The space and the tab each become an underscore in the written name.
    XmlTag& root = document.addRoot("my tag\there");
    root.setAttribute("plain", "%i", 5);
    // An apostrophe is not escaped, so this value is written between double quotes. Double quotes
    // inside a value become &quot; and cannot end it early.
    root.setAttribute("quote", "%s", "it's");
    root.setAttribute("plain", "%s", "again"); // replaces, keeps its place
    XmlTag& leaf = root.addValueChild("leaf", "%s & %s", "a", "b");
    leaf.setAttribute("n", "%s", "\"q\"");
    root.addChild("empty");
    EXPECT_EQ(root.attributes().size(), 2u);
    // Cutting by HEADER's size fits only a document written without doctype and stylesheet names;
    // with either given, the header is longer.
    EXPECT_EQ(written(document).substr(HEADER.size()),
              "\r\n  <my_tag_here plain='again' quote=\"it's\">"
              "\r\n    <leaf n='&quot;q&quot;'>a &amp; b</leaf>"
              "\r\n    <empty/>"
              "\r\n  </my_tag_here>");
}

TEST(XmlDocument, ValueAndChildrenTogether)
{
    XmlDocument document;
    XmlTag& root = document.addRoot("r");
    root.setValue("text");
    root.addChild("c");
    // With a child present the closing tag gets its own line; a tag holding just a value closes on
    // the same line.
    EXPECT_EQ(written(document).substr(HEADER.size()), "\r\n  <r>text\r\n    <c/>\r\n  </r>");
}

TEST(XmlDocument, LongValuesAreKeptWhole)
{
    // Long enough to expose a fixed buffer in the formatting, for the value and the attribute
    // alike.
    const std::string text(5000, 'v');
    XmlTag tag("t");
    tag.setValue("%s", text.c_str());
    tag.setAttribute("a", "%s-%i", text.c_str(), 7);
    EXPECT_EQ(tag.value(), text);
    EXPECT_EQ(tag.attributes()[0].value, text + "-7");
}

TEST(XmlDocument, NamesAreCutTo127Characters)
{
    XmlTag tag(std::string(200, 'n'));
    EXPECT_EQ(tag.name(), std::string(127, 'n'));
}

TEST(XmlEscape, TableOfCharacters)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Bytes are read as Windows-1251, matching the declared encoding. 0xC0 to 0xFF run in step
    // with U+0410 to U+044F (0x410 + 0x3F = 0x44F), while 0xB9 lies outside that run and maps to
    // U+2116. A zero byte ends the text, so its row needs the explicit length 8 to get the zero
    // into the string at all.
    const Case cases[] = {
        {"plain text 123", "plain text 123"},
        {"a&b\"c<d>e'f", "a&amp;b&quot;c&lt;d&gt;e'f"},
        {"wow!", "wow&#x0021;"},
        {"\xC0", "&#x0410;"},
        {"\xFF", "&#x044F;"},
        {"\xB9", "&#x2116;"},
        {"tab\there", "tab&#x0009;here"},
        {"\x7F", "&#x007F;"},
        {std::string("cut\0here", 8), "cut"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeXmlText(c.text), c.expected) << c.text;
}

TEST(XmlDocument, SaveWritesAnXmlFileInNewFolders)
{
    test::TempDir dir;
    XmlDocument document;
    document.addRoot("r");
    EXPECT_FALSE(document.save("", true, {}, {}));
    // Neither folder exists yet, and the .txt ending is replaced by .xml.
    ASSERT_TRUE(document.save(dir.file("a/b/dump.txt"), false, "d.dtd", "s.xsl"));
    EXPECT_EQ(document.fileName(), dir.file("a/b/dump.xml"));
    EXPECT_EQ(document.doctype(), "d.dtd");
    // Has to come before release(), which empties the document this compares with.
    EXPECT_EQ(dir.read("a/b/dump.xml"), written(document, "d.dtd", "s.xsl"));

    // Fails because dump.xml is a regular file and cannot serve as a folder.
    EXPECT_FALSE(document.save(dir.file("a/b/dump.xml/inside.xml"), true, {}, {}));
    document.release();
    EXPECT_EQ(document.rootCount(), 0);
    EXPECT_EQ(document.fileName(), "");
}

TEST(XmlDocument, WriteFailuresArePassedOn)
{
    XmlDocument document;
    document.addRoot("r").addChild("c").setValue("v");
    // Moves the point of failure through the write. The document must stay large enough for the
    // last round to meet the failure too, and the stream's own -3 must come back, not just some
    // negative number.
    for (int32_t calls = 0; calls < 10; ++calls) {
        test::FailingStream stream(calls, -3);
        EXPECT_EQ(document.write(stream, {}, {}), -3) << calls;
    }
}

TEST(XmlDocument, APoseIsWrittenAsItsThreeAxesAndItsOrigin)
{
    XmlDocument document;
    XmlTag& root = document.addRoot("pose");
    PoseMatrix pose = PoseMatrix::identity();
    // These fractions are exact in binary, so six decimals print them without rounding.
    pose.origin = {1.5f, -2.0f, 0.25f};
    pose.dumpXml(root);
    EXPECT_EQ(written(document).substr(HEADER.size()),
              "\r\n  <pose>"
              "\r\n    <v-x class='Vector' x='1.000000' y='0.000000' z='0.000000'/>"
              "\r\n    <v-y class='Vector' x='0.000000' y='1.000000' z='0.000000'/>"
              "\r\n    <v-z class='Vector' x='0.000000' y='0.000000' z='1.000000'/>"
              "\r\n    <c class='Vector' x='1.500000' y='-2.000000' z='0.250000'/>"
              "\r\n  </pose>");
}

} // namespace
} // namespace kv
