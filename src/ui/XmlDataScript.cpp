// The script class "XmlData": the guide book by 1-based numbers, as the
// guide's screens count chapters, pages, texts and pictures.
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "ui/XmlData.h"

namespace kv {

void XmlData::registerScript(lua_State* L)
{
    clear();
    bind::ClassBuilder<XmlData>(L, "XmlData")
        .method("open", [](XmlData& self, const char* name) { return self.open(name); },
            "(name): reads the guide <game folder>/<name>.xml, adding to what is held (close first to read "
            "another guide alone); false, logged, when the file cannot be read or the name leaves the folder.")
        .method("close", &XmlData::close, "Forgets the guide; always true.")
        .method("getChptrCount", &XmlData::chapterCount, "The number of chapters.")
        .method("getPageCountInChptr", [](const XmlData& self, int32_t chapter) { return self.pagesInChapter(chapter - 1); },
            "(chapter): the chapter's number of pages; 0 for a chapter it does not have.")
        .method("getTextCount", [](const XmlData& self, int32_t page) { return self.textCount(page - 1); },
            "(page): the page's number of texts; pages count over the whole book; 0 outside.")
        .method("getText",
            [](const XmlData& self, int32_t page, int32_t index) { return self.text(page - 1, index - 1); },
            "(page, index): the page's index-th text; \"\" when the page or text is missing.")
        .method("getHeader", [](const XmlData& self, int32_t chapter) { return self.header(chapter - 1); },
            "(chapter): the chapter-th header; chapters without one give none, so later headers move up; \"\" "
            "outside.")
        .method("getImgCountInPage", [](const XmlData& self, int32_t page) { return self.imageCount(page - 1); },
            "(page): the page's number of pictures; 0 outside.")
        .method("getImgName",
            [](const XmlData& self, int32_t page, int32_t index) { return self.imageSource(page - 1, index - 1); },
            "(page, index): the src of the page's index-th picture; \"\" when missing.")
        .method("getImgPos",
            [](const XmlData& self, int32_t page, int32_t index) { return self.imagePosition(page - 1, index - 1); },
            "(page, index): the position of the page's index-th picture; \"\" when missing.")
        .method("getImgStyle",
            [](const XmlData& self, int32_t page, int32_t index) { return self.imageStyle(page - 1, index - 1); },
            "(page, index): always \"\": pictures carry no style.")
        .method("getTocHeader", [](const XmlData& self) { return self.tocHeader(); },
            "The header of the table of contents.")
        .method("getTocText", [](const XmlData& self, int32_t index) { return self.tocEntry(index - 1); },
            "(index): the index-th entry of the table of contents; \"\" outside.")
        .method("getTocTextCount", &XmlData::tocEntryCount, "The number of entries of the table of contents.")
        .classof("XmlData")
        .note("Numbers count from 1. Typographic quotes written as entities (&ldquo; and the like) read as plain "
              "quotes in list texts.");
    bind::Module(L).global("QGuide", *this, "The game's guide book.");
}

} // namespace kv
