// One element of an XML dump: a name, an optional text value, attributes in
// the order they were first set, and child elements. Nothing reads these
// files back; they are for people looking at engine state.
//
// Values and attribute texts are escaped when they are set, so writing puts
// them out unchanged. Children live in their own allocations: a child stays
// valid while its parent lives, whatever else is added.
#pragma once

#include "core/log/Logger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;

struct XmlTagAttribute {
    std::string name;
    std::string value;
};

class XmlTag {
public:
    static constexpr size_t MAX_NAME = 127;

    XmlTag() = default;
    explicit XmlTag(std::string_view name) { init(name); }
    XmlTag(const XmlTag&) = delete;
    XmlTag& operator=(const XmlTag&) = delete;

    // Clears the tag and names it: at most 127 characters, each tab, line
    // feed, carriage return and space replaced by '_'.
    void init(std::string_view name);
    // Drops attributes, children and value; the name stays.
    void clear();

    XmlTag& addChild(std::string_view name);
    // Formats, escapes and stores the value.
    void setValue(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    // A new child holding the formatted value.
    XmlTag& addValueChild(std::string_view name, const char* format, ...) KV_PRINTF_FORMAT(3, 4);
    // Formats and escapes the text of the attribute of exactly that name,
    // appending it when the tag has none.
    void setAttribute(std::string_view name, const char* format, ...) KV_PRINTF_FORMAT(3, 4);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    int32_t childCount() const { return static_cast<int32_t>(children_.size()); }
    const XmlTag& childAt(int32_t index) const { return *children_[static_cast<size_t>(index)]; }
    const std::vector<XmlTagAttribute>& attributes() const { return attributes_; }

    // The element at a depth (two spaces each), each line begun with CR LF.
    // Bytes written, or negative on the first failed or short write.
    [[nodiscard]] int32_t write(DataStream& stream, int32_t depth) const;

private:
    std::string name_;
    std::string value_;
    std::vector<XmlTagAttribute> attributes_;
    std::vector<std::unique_ptr<XmlTag>> children_;
};

} // namespace kv
