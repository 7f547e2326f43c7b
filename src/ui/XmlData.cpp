/*
 * Turns a guide document into tables that are read by chapter, page and item number. `open` checks
 * the name and reads the file; `openText` prepares the text, checks its nesting, lets TinyXML
 * parse it, and only then replaces the held document and calls `parse`. `parse` walks the elements
 * and `readPage` files each page under its book-wide number. The getters read those tables and
 * never the document. `parse` restarts its counters but does not empty the tables, so `clear` must
 * come first when only the new guide is wanted.
 */
#include "ui/XmlData.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/util/TextLines.h"

#include <tinyxml.h>

#include <algorithm>
#include <iterator>

namespace kv {

namespace {

// TinyXML knows only XML's own entities and leaves typographic quotes as
// written; the guide's list texts show them as plain quotes.
void replaceAll(std::string& text, std::string_view from, char to)
{
    // The search resumes behind the single character just written, so a replacement is never
    // examined again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
        text.replace(at, from.size(), 1, to);
}

// TinyXML drops the '&' of an entity it does not know; the four quote
// entities are kept as written, so list texts can turn them into plain
// quotes and headers show them as they stand.
std::string keepQuoteEntities(std::string_view text)
{
    static constexpr std::string_view QUOTES[] = {"&ldquo;", "&rdquo;", "&lsquo;", "&rsquo;"};
    std::string kept;
    kept.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // "a\r\nb" becomes "a\nb"; a carriage return without a line feed after it is kept.
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            continue; // line ends as TinyXML's own file reading leaves them
        // "&ldquo;" is passed on as "&amp;ldquo;", which TinyXML decodes back to the literal
        // "&ldquo;". An "&" that starts none of the four is copied unchanged, so "&amp;" still
        // means "&".
        const bool quote = text[at] == '&' && std::any_of(std::begin(QUOTES), std::end(QUOTES),
            [&](std::string_view entity) { return text.substr(at, entity.size()) == entity; });
        kept += quote ? std::string_view("&amp;") : text.substr(at, 1);
    }
    return kept;
}

// TinyXML reads and frees nested elements by recursion: a hostile depth
// would run the stack out. Depth counts real tags only: an element's start
// tag opens a level, its end tag or its own "/>" closes it; text, quoted
// attribute values, comments, CDATA and declarations change nothing. The
// count never falls below 0, so stray closings cannot buy depth.
bool nestingWithin(std::string_view text, int32_t limit)
{
    int32_t depth = 0;
    // Gives the position behind the end mark, or the end of the text when the mark is missing,
    // which stops the loop below.
    const auto skipPast = [&text](size_t from, std::string_view end) {
        const size_t found = text.find(end, from);
        return found == std::string_view::npos ? text.size() : found + end.size();
    };
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        const std::string_view rest = text.substr(at);
        // Comments and CDATA are tested before the general "<!" case, because they may contain ">"
        // and would otherwise end too early, leaving their content to be counted as tags.
        if (rest.starts_with("<!--")) {
            at = skipPast(at + 4, "-->");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            at = skipPast(at + 9, "]]>");
            continue;
        }
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            at = skipPast(at + 2, ">");
            continue;
        }
        const bool closing = rest.starts_with("</");
        // The tag runs to its '>' outside quoted values.
        char quote = 0;
        size_t end = at + 1;
        // In `<a b="x>y">` the first ">" lies within quotes and is passed over; only the quote
        // character that opened a value closes it.
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // `end` is at least `at + 1`, so the index is valid. A tag cut off by the end of the text
        // is not self-closing and counts as opened.
        const bool selfClosing = !closing && end < text.size() && text[end - 1] == '/';
        if (closing)
            depth = std::max(depth - 1, 0);
        else if (!selfClosing && ++depth > limit)
            return false;
        at = end + 1;
    }
    return true;
}

// Finds the entities as literal text because `keepQuoteEntities` carried them through the parser.
std::string plainQuotes(std::string text)
{
    replaceAll(text, "&ldquo;", '"');
    replaceAll(text, "&rdquo;", '"');
    replaceAll(text, "&lsquo;", '\'');
    replaceAll(text, "&rsquo;", '\'');
    return text;
}

std::string attributeText(const TiXmlElement& element, const char* name)
{
    // A missing attribute and an empty one give the same result, so callers can store a value for
    // each picture either way.
    const char* value = element.Attribute(name);
    return value ? std::string(value) : std::string();
}

// A name is a file in the guide folder, never a way out of it.
bool staysInGuideFolder(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return false;
    // Refused anywhere in the name, so "a..b" is turned down as well.
    if (name.find("..") != std::string_view::npos)
        return false;
    // A drive letter ("C:guide") names another folder too.
    return name.find(':') == std::string_view::npos;
}

// Returns a pointer so that a missing entry differs from a stored 0 or empty text. It points into
// the map and must not be kept past a change such as `clear`.
template <typename Map, typename Value>
const Value* findEntry(const Map& map, int32_t key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

// Keeps a reference to the table, which must therefore outlive the reader.
XmlData::XmlData(const PathTable& paths) : paths_(paths) {}

// Defined here because destroying the unique_ptr needs the full TiXmlDocument type, which the
// header only declares.
XmlData::~XmlData() = default;

// Does no checking: a null name gives "<folder>/.xml", so `open` can put a path in its message
// before refusing the name.
std::string XmlData::guidePath(const char* name) const
{
    return paths_.get(PATH_WORK_FOLDER) + '/' + (name ? name : "") + ".xml";
}

bool XmlData::open(const char* name)
{
    const std::string path = guidePath(name);
    // The null test must come first, since the next call builds a string_view from `name`.
    if (!name || !staysInGuideFolder(name) || !fileExists(path))
        return logger().error("Brix: Can't load xml file '%s'", path.c_str());
    return openText(readFileToString(path), path);
}

bool XmlData::openText(std::string_view text, const std::string& where)
{
    auto document = std::make_unique<TiXmlDocument>(where.c_str());
    // TinyXML reads a terminated text: one with a zero byte ends there.
    const std::string kept = keepQuoteEntities(text.substr(0, text.find('\0')));
    // Has to run before Parse, because the parser itself already recurses into nested elements.
    if (!nestingWithin(kept, MAX_NESTING))
        return logger().error("Brix: Can't load xml file '%s'", where.c_str());
    (void)document->Parse(kept.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document->Error())
        return logger().error("Brix: Can't load xml file '%s'", where.c_str());
    // Reached only after a clean parse, so a refused document leaves the earlier one and its
    // tables untouched.
    document_ = std::move(document);
    parse();
    return true;
}

bool XmlData::close()
{
    clear();
    return true;
}

// Each table has to be emptied here: `parse` adds with `try_emplace` and `push_back`, so whatever
// stayed behind would survive into the next guide.
void XmlData::clear()
{
    document_.reset();
    tocHeader_.clear();
    tocEntries_.clear();
    chapterCount_ = 0;
    pageCount_ = 0;
    chapterHeaders_.clear();
    pagesPerChapter_.clear();
    textsPerPage_.clear();
    pageTexts_.clear();
    imagesPerPage_.clear();
    imageSources_.clear();
    imagePositions_.clear();
    imageStyles_.clear();
}

// Reads only the first child, and only if it is text: "ab<b>c</b>" gives "ab", and "<b>c</b>"
// gives an empty text.
std::string XmlData::elementText(const TiXmlElement* element)
{
    if (!element)
        return std::string();
    const TiXmlNode* first = element->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text && text->Value() ? std::string(text->Value()) : std::string();
}

// Used for list entries of pages and of the table of contents; headers go through `elementText`
// and keep the quote entities as written.
std::string XmlData::pageText(const TiXmlElement* element)
{
    return plainQuotes(elementText(element));
}

void XmlData::parse()
{
    // Numbers restart at 0 while the maps stay. If 10 pages are held and a second document has 12,
    // `pageTexts_` keeps its entries 0 to 9 and gains 10 and 11.
    chapterCount_ = 0;
    pageCount_ = 0;
    const TiXmlElement* root = document_ ? document_->FirstChildElement("xml") : nullptr;
    // A well-formed document without an "xml" root is not an error: the counts stay 0 and
    // `openText` still returns true.
    if (!root)
        return;

    const TiXmlElement* toc = root->FirstChildElement("toc");
    tocHeader_ = toc ? elementText(toc->FirstChildElement("h2")) : std::string();
    if (const TiXmlElement* list = toc ? toc->FirstChildElement("ul") : nullptr)
        for (const TiXmlElement* entry = list->FirstChildElement("li"); entry; entry = entry->NextSiblingElement("li"))
            tocEntries_.push_back(pageText(entry));

    const TiXmlElement* guide = root->FirstChildElement("guide");
    if (!guide)
        return;
    for (const TiXmlElement* chapter = guide->FirstChildElement("chapter"); chapter;
         chapter = chapter->NextSiblingElement("chapter")) {
        // Nothing is stored for a chapter without a header. If only chapters 0 and 2 have one,
        // their headers are numbers 0 and 1.
        if (const TiXmlElement* header = chapter->FirstChildElement("h2"))
            chapterHeaders_.push_back(elementText(header));
        int32_t pages = 0;
        for (const TiXmlElement* page = chapter->FirstChildElement("page"); page;
             page = page->NextSiblingElement("page")) {
            readPage(*page);
            ++pages;
        }
        pagesPerChapter_.try_emplace(chapterCount_, pages);
        ++chapterCount_;
    }
}

// Takes the entries of the page's first list and the pictures directly under the page. The map's
// size serves as the next number, so numbers run from 0 without gaps.
void XmlData::readPage(const TiXmlElement& page)
{
    NumberedTexts texts;
    if (const TiXmlElement* list = page.FirstChildElement("ul"))
        for (const TiXmlElement* item = list->FirstChildElement("li"); item; item = item->NextSiblingElement("li"))
            texts.try_emplace(static_cast<int32_t>(texts.size()), pageText(item));
    NumberedTexts sources;
    NumberedTexts positions;
    for (const TiXmlElement* image = page.FirstChildElement("img"); image; image = image->NextSiblingElement("img")) {
        // Source and position are stored under one number, and a missing attribute is stored as an
        // empty text, so the two tables stay in step.
        const auto number = static_cast<int32_t>(sources.size());
        sources.try_emplace(number, attributeText(*image, "src"));
        positions.try_emplace(number, attributeText(*image, "position"));
    }
    // A page number the reader already holds keeps what it had.
    textsPerPage_.try_emplace(pageCount_, static_cast<int32_t>(texts.size()));
    pageTexts_.try_emplace(pageCount_, std::move(texts));
    imagesPerPage_.push_back(static_cast<int32_t>(sources.size()));
    imageSources_.try_emplace(pageCount_, std::move(sources));
    imagePositions_.try_emplace(pageCount_, std::move(positions));
    ++pageCount_;
}

int32_t XmlData::pagesInChapter(int32_t chapter) const
{
    // The count decides, not the map: after a shorter second document the map can still hold
    // chapters beyond the current count.
    if (chapter < 0 || chapter >= chapterCount_)
        return 0;
    // The types are spelled out because `Value` appears only in the return type of `findEntry` and
    // cannot be deduced.
    const int32_t* pages = findEntry<decltype(pagesPerChapter_), int32_t>(pagesPerChapter_, chapter);
    return pages ? *pages : 0;
}

int32_t XmlData::textCount(int32_t page) const
{
    if (page < 0 || page >= pageCount_)
        return 0;
    const int32_t* texts = findEntry<decltype(textsPerPage_), int32_t>(textsPerPage_, page);
    return texts ? *texts : 0;
}

// Looks up the page, then the entry within it; a miss at either step gives an empty text, so a
// negative index needs no check of its own.
std::string XmlData::lookup(const std::map<int32_t, NumberedTexts>& table, int32_t page, int32_t index)
{
    const NumberedTexts* texts = findEntry<std::map<int32_t, NumberedTexts>, NumberedTexts>(table, page);
    if (!texts)
        return std::string();
    const std::string* text = findEntry<NumberedTexts, std::string>(*texts, index);
    return text ? *text : std::string();
}

std::string XmlData::text(int32_t page, int32_t index) const
{
    return page < 0 || page >= pageCount_ ? std::string() : lookup(pageTexts_, page, index);
}

std::string XmlData::header(int32_t chapter) const
{
    // There may be fewer headers than chapters, so the vector's own size is checked as well.
    if (chapter < 0 || chapter >= chapterCount_ || chapter >= static_cast<int32_t>(chapterHeaders_.size()))
        return std::string();
    return chapterHeaders_[static_cast<size_t>(chapter)];
}

int32_t XmlData::imageCount(int32_t page) const
{
    if (page < 0 || page >= pageCount_ || page >= static_cast<int32_t>(imagesPerPage_.size()))
        return 0;
    return imagesPerPage_[static_cast<size_t>(page)];
}

std::string XmlData::imageSource(int32_t page, int32_t index) const
{
    return page < 0 || page >= pageCount_ ? std::string() : lookup(imageSources_, page, index);
}

std::string XmlData::imagePosition(int32_t page, int32_t index) const
{
    return page < 0 || page >= pageCount_ ? std::string() : lookup(imagePositions_, page, index);
}

std::string XmlData::imageStyle(int32_t page, int32_t index) const
{
    return page < 0 || page >= pageCount_ ? std::string() : lookup(imageStyles_, page, index);
}

std::string XmlData::tocEntry(int32_t index) const
{
    if (index < 0 || index >= tocEntryCount())
        return std::string();
    return tocEntries_[static_cast<size_t>(index)];
}

} // namespace kv
