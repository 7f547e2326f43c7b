// The script class "XmlData": the guide book by 1-based numbers, as the
// guide's screens count chapters, pages, texts and pictures.
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "ui/XmlData.h"

#include <algorithm>

namespace kv {

namespace {

// A script's number from 1, counted from 0; every number below 1 is -1.
int32_t fromOne(int32_t number)
{
    // Limiting before subtracting keeps even the lowest int32_t from overflowing: 3 gives 2, 1
    // gives 0, and both 0 and -5 give -1. The getters reject -1, so such numbers end as 0 or an
    // empty text.
    return std::max(number, 0) - 1;
}

} // namespace

void XmlData::registerScript(lua_State* L)
{
    // Anything read before registration is dropped, so a guide that scripts should find has to be
    // opened after this call.
    clear();
    // Getters that take a number are wrapped in lambdas so that each argument passes through
    // `fromOne` once; counts take none and are bound directly. A new numbered getter needs the
    // same conversion, or it would answer for the following entry.
    bind::ClassBuilder<XmlData>(L, "XmlData")
        .method("open", [](XmlData& self, const char* name) { return self.open(name); },
            "(name): reads the guide `<game folder>/<name>.xml`, adding to what is held (close first to read "
            "another guide alone); false, logged, when the file cannot be read or the name leaves the folder.")
        .method("close", &XmlData::close, "Forgets the guide; always true.")
        .method("getChptrCount", &XmlData::chapterCount, "The number of chapters.")
        .method("getPageCountInChptr",
            [](const XmlData& self, int32_t chapter) { return self.pagesInChapter(fromOne(chapter)); },
            "(chapter): the chapter's number of pages; 0 for a chapter it does not have.")
        .method("getTextCount", [](const XmlData& self, int32_t page) { return self.textCount(fromOne(page)); },
            "(page): the page's number of texts; pages count over the whole book; 0 outside.")
        .method("getText",
            [](const XmlData& self, int32_t page, int32_t index) {
                // Both numbers are converted: `getText(1, 1)` reads page 0, text 0, while
                // `getText(0, 1)` asks for page -1 and gives an empty text.
                return self.text(fromOne(page), fromOne(index));
            },
            "(page, index): the page's index-th text; \"\" when the page or text is missing.")
        .method("getHeader", [](const XmlData& self, int32_t chapter) { return self.header(fromOne(chapter)); },
            "(chapter): the chapter-th header; chapters without one give none, so later headers move up; \"\" "
            "outside.")
        .method("getImgCountInPage", [](const XmlData& self, int32_t page) { return self.imageCount(fromOne(page)); },
            "(page): the page's number of pictures; 0 outside.")
        .method("getImgName",
            [](const XmlData& self, int32_t page, int32_t index) {
                // Pages count over the whole book here too. If the first chapter has 4 pages, the
                // first page of the second is 5 for a script and 4 in the tables.
                return self.imageSource(fromOne(page), fromOne(index));
            },
            "(page, index): the src of the page's index-th picture; \"\" when missing.")
        .method("getImgPos",
            [](const XmlData& self, int32_t page, int32_t index) {
                // The same pair of numbers names the same picture as in `getImgName`, so a script
                // can use one index for both.
                return self.imagePosition(fromOne(page), fromOne(index));
            },
            "(page, index): the position of the page's index-th picture; \"\" when missing.")
        .method("getImgStyle",
            [](const XmlData& self, int32_t page, int32_t index) {
                return self.imageStyle(fromOne(page), fromOne(index));
            },
            "(page, index): always \"\": pictures carry no style.")
        .method("getTocHeader", [](const XmlData& self) { return self.tocHeader(); },
            "The header of the table of contents.")
        .method("getTocText", [](const XmlData& self, int32_t index) { return self.tocEntry(fromOne(index)); },
            "(index): the index-th entry of the table of contents; \"\" outside.")
        .method("getTocTextCount", &XmlData::tocEntryCount, "The number of entries of the table of contents.")
        .classof("XmlData")
        .note("Numbers count from 1. Typographic quotes written as entities (`&ldquo;` and the like) read as "
              "plain quotes in list texts.");
    // XmlData cannot be copied, so scripts work on this very object. It has to live for as long as
    // scripts can reach QGuide, and whatever C++ code opens or closes on it shows in their next
    // call.
    bind::Module(L).global("QGuide", *this, "The game's guide book.");
}

} // namespace kv
