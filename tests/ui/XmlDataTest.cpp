// The guide book reader on small documents written into a game folder:
// chapters and pages numbered over the book, quote entities, nested
// elements, a second document read without closing the first, and names
// that are refused before any file is read.
#include "ui/XmlData.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/LuaTestState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Chapter one holds the book's pages 0 to 2 and chapter two holds 3 and 4, so a page number that
// restarted with each chapter would give wrong texts below. The empty third page has to count as a
// page too, and the image without a position sits beside one that has it.
const char* const TWO_CHAPTERS = R"(<?xml version="1.0"?>
<xml>
  <toc><h2>Contents</h2><ul><li>The shore</li><li>&ldquo;Lamp&rdquo; room</li></ul></toc>
  <guide>
    <chapter><h2>The shore</h2>
      <page><ul><li>One</li><li>Two</li></ul><img src="rock" position="left"/><img src="gull"/></page>
      <page><ul><li>Three</li></ul></page>
      <page/>
    </chapter>
    <chapter><h2>The lamp</h2>
      <page><ul><li>Four</li></ul></page>
      <page><ul><li>Five</li></ul><img src="lens" position="top"/></page>
    </chapter>
  </guide>
</xml>)";

// Member order matters: guide is built from paths, so paths has to be declared before it. The
// constructor's body runs after guide exists, so the tests rely on the reader seeing a work folder
// that is set later.
struct GuideFolder {
    test::TempDir dir;
    PathTable paths;
    XmlData guide {paths};
    ScopedLogger log;

    GuideFolder() { paths.set(PATH_WORK_FOLDER, dir.path()); }
    void write(const std::string& name, const std::string& xml) const { dir.write(name + ".xml", xml); }
    // Compares whole texts over all records held so far, not just the newest. A message proves
    // something about one case only if no earlier case could have logged the same text.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
};

TEST(XmlData, NumbersPagesOverTheWholeBook)
{
    GuideFolder folder;
    folder.write("guide", TWO_CHAPTERS);
    ASSERT_TRUE(folder.guide.open("guide"));
    const XmlData& guide = folder.guide;
    EXPECT_EQ(guide.chapterCount(), 2);
    EXPECT_EQ(guide.pageCount(), 5);
    EXPECT_EQ(guide.pagesInChapter(0), 3);
    EXPECT_EQ(guide.pagesInChapter(1), 2);
    // Index 2 is one past the last chapter and must answer 0 rather than fail.
    EXPECT_EQ(guide.pagesInChapter(2), 0);
    // Chapter 2's pages are the book's 4th and 5th.
    EXPECT_EQ(guide.text(3, 0), "Four");
    EXPECT_EQ(guide.text(4, 0), "Five");
    EXPECT_EQ(guide.textCount(0), 2);
    // Page 2 is the empty page element: it has its place in the numbering but no texts.
    EXPECT_EQ(guide.textCount(2), 0);
    EXPECT_EQ(guide.header(1), "The lamp");
    EXPECT_EQ(guide.imageCount(0), 2);
    EXPECT_EQ(guide.imageSource(0, 1), "gull");
    EXPECT_EQ(guide.imagePosition(0, 0), "left");
    EXPECT_EQ(guide.imagePosition(0, 1), "") << "an image without position";
    EXPECT_EQ(guide.imagePosition(4, 0), "top");
    EXPECT_EQ(guide.tocHeader(), "Contents");
    EXPECT_EQ(guide.tocEntryCount(), 2);
    EXPECT_EQ(guide.tocEntry(1), "\"Lamp\" room");
}

TEST(XmlData, ScriptNumbersCountFromOneAndOutsideGivesNothing)
{
    GuideFolder folder;
    folder.write("guide", TWO_CHAPTERS);
    test::LuaTestState lua;
    // The expressions reach this reader as QGuide, so it must be registered before the first eval.
    folder.guide.registerScript(lua.L());
    ASSERT_EQ(lua.eval("return QGuide:open('guide')"), "true");
    // Script numbers are one higher than the C++ ones: getText(4, 1) gives what text(3, 0) gives.
    // The rows with -2147483648 use the smallest 32-bit number, where taking one away to get an
    // index would overflow. All rows run in order on one open guide, so close() has to stay after
    // the rows that read it, and the row behind it sees the emptied reader.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"QGuide:classof()", "XmlData"},
        {"QGuide:getChptrCount()", "2"},
        {"QGuide:getPageCountInChptr(2)", "2"},
        {"QGuide:getPageCountInChptr(0)", "0"},
        {"QGuide:getPageCountInChptr(3)", "0"},
        {"QGuide:getText(4, 1)", "Four"},
        {"QGuide:getText(5, 1)", "Five"},
        {"QGuide:getText(0, 1)", ""},
        {"QGuide:getText(1, 3)", ""},
        {"QGuide:getText(6, 1)", ""},
        {"QGuide:getText(-2147483648, -2147483648)", ""},
        {"QGuide:getHeader(-2147483648)", ""},
        {"QGuide:getTextCount(1)", "2"},
        {"QGuide:getTextCount(6)", "0"},
        {"QGuide:getHeader(1)", "The shore"},
        {"QGuide:getHeader(3)", ""},
        {"QGuide:getImgCountInPage(1)", "2"},
        {"QGuide:getImgCountInPage(0)", "0"},
        {"QGuide:getImgName(1, 1)", "rock"},
        {"QGuide:getImgName(2, 1)", ""},
        {"QGuide:getImgPos(1, 2)", ""},
        {"QGuide:getImgStyle(1, 1)", ""},
        {"QGuide:getTocHeader()", "Contents"},
        {"QGuide:getTocText(1)", "The shore"},
        {"QGuide:getTocText(3)", ""},
        {"QGuide:getTocTextCount()", "2"},
        {"QGuide:close()", "true"},
        {"QGuide:getChptrCount()", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.eval(std::string("return ") + c.expression), c.expected) << c.expression;
}

TEST(XmlData, ElementTexts)
{
    // Header and list text mostly get the same markup, so a row shows where the two are treated
    // differently: the curly quote entities are replaced in the list text alone, while nested
    // elements cut both short.
    struct Case {
        const char* page;
        const char* header;
        const char* text;
        const char* expectedHeader;
        const char* expectedText;
        const char* shows;
    } cases[] = {
        {"&ldquo;Hello&rdquo;", "&ldquo;Hello&rdquo;", "&ldquo;Hello&rdquo;", "&ldquo;Hello&rdquo;", "\"Hello\"",
            "list texts take plain double quotes, headers stay"},
        {"", "h", "&lsquo;it&rsquo;s&rsquo;", "h", "'it's'", "single quotes become apostrophes"},
        {"", "Before<b>bold</b>after", "Before<b>bold</b>after", "Before", "Before",
            "a nested element keeps only the text before it"},
        {"", "<b>bold</b>after", "<b>bold</b>after", "", "", "an element first gives an empty text"},
        {"", "Fish &amp; chips", "Fish &amp; chips", "Fish & chips", "Fish & chips", "XML's own entities"},
    };
    for (const Case& c : cases) {
        // A new folder and reader for each case, because a second open without a close would keep
        // the first case's texts.
        GuideFolder folder;
        // One chapter with one page and one list entry, so both results are found at index 0.
        folder.write("guide", std::string("<xml><guide><chapter><h2>") + c.header + "</h2><page><ul><li>" + c.text +
                                  "</li></ul></page></chapter></guide></xml>");
        ASSERT_TRUE(folder.guide.open("guide")) << c.shows;
        EXPECT_EQ(folder.guide.header(0), c.expectedHeader) << c.shows;
        EXPECT_EQ(folder.guide.text(0, 0), c.expectedText) << c.shows;
    }
}

TEST(XmlData, ChapterWithoutHeaderMovesLaterHeadersUp)
{
    GuideFolder folder;
    folder.write("guide", "<xml><guide><chapter><h2>A</h2></chapter><chapter/><chapter><h2>C</h2></chapter>"
                          "</guide></xml>");
    ASSERT_TRUE(folder.guide.open("guide"));
    EXPECT_EQ(folder.guide.chapterCount(), 3);
    // Headers are numbered by the h2 elements found, not by chapter. The second chapter has none,
    // so "C" of the third chapter lands at 1 and index 2 is empty, although there are three
    // chapters.
    EXPECT_EQ(folder.guide.header(1), "C");
    EXPECT_EQ(folder.guide.header(2), "");
}

TEST(XmlData, MissingPartsGiveAnEmptyReader)
{
    // Well-formed XML is enough for open to succeed. The first document has a chapter with a page,
    // but under another root element, so nothing of it may be counted.
    for (const char* xml : {"<book><guide><chapter><page/></chapter></guide></book>", "<xml/>",
             "<?xml version=\"1.0\"?><xml><toc/></xml>"}) {
        GuideFolder folder;
        folder.write("guide", xml);
        ASSERT_TRUE(folder.guide.open("guide")) << xml;
        EXPECT_EQ(folder.guide.chapterCount(), 0) << xml;
        EXPECT_EQ(folder.guide.tocEntryCount(), 0) << xml;
        EXPECT_EQ(folder.guide.tocHeader(), "") << xml;
    }
}

TEST(XmlData, SecondDocumentWithoutCloseAddsToTheFirst)
{
    GuideFolder folder;
    folder.write("first", TWO_CHAPTERS);
    // The page has three images where the first document's page 0 has two, so the image count
    // tells which document answered.
    folder.write("second", "<xml><toc><ul><li>Extra</li></ul></toc><guide>"
                           "<chapter><h2>New</h2><page><ul><li>Replaced?</li></ul><img src=\"n\"/><img src=\"m\"/>"
                           "<img src=\"o\"/></page></chapter></guide></xml>");
    ASSERT_TRUE(folder.guide.open("first"));
    ASSERT_TRUE(folder.guide.open("second"));
    const XmlData& guide = folder.guide;
    // Counts are the second's; what the first held under the same numbers stays.
    EXPECT_EQ(guide.chapterCount(), 1);
    EXPECT_EQ(guide.pageCount(), 1);
    // The first document's 3 stays here while pageCount() is already 1, so until a close the two
    // need not agree.
    EXPECT_EQ(guide.pagesInChapter(0), 3);
    EXPECT_EQ(guide.text(0, 0), "One");
    EXPECT_EQ(guide.imageSource(0, 0), "rock");
    EXPECT_EQ(guide.imageCount(0), 2);
    // Lists are appended after the first's.
    EXPECT_EQ(guide.tocEntryCount(), 3);
    EXPECT_EQ(guide.tocEntry(2), "Extra");
    EXPECT_EQ(guide.header(0), "The shore");
    // Closing first reads the second alone.
    EXPECT_TRUE(folder.guide.close());
    ASSERT_TRUE(folder.guide.open("second"));
    EXPECT_EQ(guide.text(0, 0), "Replaced?");
    EXPECT_EQ(guide.imageCount(0), 3);
}

TEST(XmlData, RefusedFilesAndNamesKeepWhatIsHeld)
{
    GuideFolder folder;
    folder.write("guide", TWO_CHAPTERS);
    folder.write("broken", "<xml><guide><chapter></guide></xml>");
    std::string deep = "<xml>";
    // 100,000 elements are opened and none closed. The refusal has to come back as a false answer,
    // without the parser going down through them all.
    for (int32_t i = 0; i < 100'000; ++i)
        deep += "<a>";
    folder.write("deep", deep);
    // Closings in text, in quoted values and in comments close nothing.
    std::string disguised = "<xml>";
    // Each round still goes one level deeper: the first "/>" is inside an attribute value, the
    // second is plain text and the closing tag is in a comment. A depth check that merely searched
    // for closings would take this for shallow nesting.
    for (int32_t i = 0; i < 100'000; ++i)
        disguised += "<a b='/>'>/><!-- </a> -->";
    folder.write("disguised", disguised);
    // This file really exists, so the names with a slash are refused for their form and not
    // because nothing is there.
    folder.dir.write("sub/inner.xml", TWO_CHAPTERS);
    ASSERT_TRUE(folder.guide.open("guide"));
    struct Case {
        const char* name;
        const char* shows;
    } cases[] = {
        {"missing", "no such file"},
        {"broken", "malformed XML"},
        {"deep", "nesting deep enough to run the parser's stack out"},
        {"disguised", "the same depth with closings that close nothing"},
        {"sub/inner", "a name with a slash leaves the guide folder"},
        {"sub\\inner", "a backslash too"},
        {"../guide", "a name with .."},
        {"..", "the parent itself"},
        {"/etc/passwd", "an absolute path"},
        {"C:guide", "a drive letter"},
        {"", "an empty name"},
    };
    // The guide opened above is never reopened, so each round also proves that the refusal before
    // it left chapters and pages untouched.
    for (const Case& c : cases) {
        EXPECT_FALSE(folder.guide.open(c.name)) << c.shows;
        // The refused name appears in the message exactly as given; the empty name yields the
        // folder followed by "/.xml". As the names differ, no row can pass on another row's
        // record.
        const std::string message = "Brix: Can't load xml file '" + folder.dir.path() + "/" + c.name + ".xml'";
        EXPECT_TRUE(folder.logged(message)) << c.shows << ": " << folder.log->lastText();
        EXPECT_EQ(folder.guide.chapterCount(), 2) << c.shows;
        EXPECT_EQ(folder.guide.text(4, 0), "Five") << c.shows;
    }
    // Kept out of the table because the loop builds a std::string from the name, which a null
    // pointer does not allow.
    EXPECT_FALSE(folder.guide.open(nullptr));
}

} // namespace
} // namespace kv
