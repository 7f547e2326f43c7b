// The guide book: an XML document of a table of contents and chapters of
// pages (texts and pictures), read once into numbered parts that the
// guide's 2D screens ask for. It only reads; it never changes the file.
//
// Pages are numbered over the whole book (a chapter's pages follow those of
// the chapter before it). Reading a second document without closing the
// first adds to what is held: numbers the first already had keep its parts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
struct lua_State;

namespace kv {

class PathTable;

class XmlData {
public:
    // Documents nested deeper than this are refused.
    static constexpr int32_t MAX_NESTING = 256;

    explicit XmlData(const PathTable& paths);
    ~XmlData();
    XmlData(const XmlData&) = delete;
    XmlData& operator=(const XmlData&) = delete;

    // Reads "<guide folder>/<name>.xml". A name that would leave the guide
    // folder, or a file that cannot be read as XML, is refused (logged) and
    // what is held stays.
    [[nodiscard]] bool open(const char* name);
    // The same for a document in memory; `where` names it in the message.
    [[nodiscard]] bool openText(std::string_view text, const std::string& where);
    // Empties the reader; always true.
    bool close();
    void clear();

    // The path `open` reads for `name`.
    std::string guidePath(const char* name) const;

    // The parts by 0-based number; a number outside gives 0 or "".
    int32_t chapterCount() const { return chapterCount_; }
    int32_t pageCount() const { return pageCount_; }
    int32_t pagesInChapter(int32_t chapter) const;
    int32_t textCount(int32_t page) const;
    std::string text(int32_t page, int32_t index) const;
    std::string header(int32_t chapter) const;
    int32_t imageCount(int32_t page) const;
    std::string imageSource(int32_t page, int32_t index) const;
    std::string imagePosition(int32_t page, int32_t index) const;
    std::string imageStyle(int32_t page, int32_t index) const;
    const std::string& tocHeader() const { return tocHeader_; }
    int32_t tocEntryCount() const { return static_cast<int32_t>(tocEntries_.size()); }
    std::string tocEntry(int32_t index) const;

    // The script class "XmlData" and its one object, the global QGuide.
    void registerScript(lua_State* L);

private:
    using NumberedTexts = std::map<int32_t, std::string>;

    void parse();
    void readPage(const TiXmlElement& page);
    static std::string pageText(const TiXmlElement* element);
    static std::string elementText(const TiXmlElement* element);
    static std::string lookup(const std::map<int32_t, NumberedTexts>& table, int32_t page, int32_t index);

    const PathTable& paths_;
    std::unique_ptr<TiXmlDocument> document_;
    std::string tocHeader_;
    std::vector<std::string> tocEntries_;
    int32_t chapterCount_ = 0;
    int32_t pageCount_ = 0;
    std::vector<std::string> chapterHeaders_;
    std::map<int32_t, int32_t> pagesPerChapter_;
    std::map<int32_t, int32_t> textsPerPage_;
    std::map<int32_t, NumberedTexts> pageTexts_;
    std::vector<int32_t> imagesPerPage_;
    std::map<int32_t, NumberedTexts> imageSources_;
    std::map<int32_t, NumberedTexts> imagePositions_;
    // Kept for the script's getImgStyle; nothing reads a style into it.
    std::map<int32_t, NumberedTexts> imageStyles_;
};

} // namespace kv
