// An XML dump file: root elements written after a fixed header that declares
// the Windows-1251 encoding (the engine's 8-bit texts) and names an XSL
// stylesheet for viewing. Lines end in CR LF; each level indents two spaces.
#pragma once

#include "core/xml/XmlTag.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;

class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    XmlTag& addRoot(std::string_view name);
    int32_t rootCount() const { return static_cast<int32_t>(roots_.size()); }

    // Writes the file at `path` with its extension replaced by ".xml",
    // creating missing folders. An empty doctype writes no DOCTYPE line; the
    // stylesheet line is always written. `extra` follows the roots. False
    // when there is no path or the file cannot be created or written.
    [[nodiscard]]
    bool save(const std::string& path, bool visible, const std::string& doctype, const std::string& stylesheet,
              const XmlTag* extra = nullptr);
    // The same document into a stream; bytes written or negative.
    [[nodiscard]] int32_t write(DataStream& stream, const std::string& doctype, const std::string& stylesheet,
                                const XmlTag* extra = nullptr) const;

    // The file name of the last save.
    const std::string& fileName() const { return fileName_; }
    const std::string& doctype() const { return doctype_; }
    const std::string& stylesheet() const { return stylesheet_; }

    // Drops the roots.
    void clear() { roots_.clear(); }
    // Drops the roots and the stored names.
    void release();

private:
    std::vector<std::unique_ptr<XmlTag>> roots_;
    std::string fileName_;
    std::string doctype_;
    std::string stylesheet_;
};

} // namespace kv
