/*
 * Holds a tree of elements and writes it out depth first. Texts are formatted and escaped on the
 * way in, so writing only joins stored pieces. A running byte count that turns negative on failure
 * travels up through the recursion and silences all later output.
 */
#include "core/xml/XmlTag.h"

#include "core/stream/DataStream.h"
#include "core/util/FormatText.h"
#include "core/xml/XmlEscape.h"

#include <cstdarg>

namespace kv {
namespace {

std::string cutName(std::string_view name)
{
    return std::string(name.substr(0, XmlTag::MAX_NAME));
}

// Writes the pieces of a tag, remembering the first failure.
class TagWriter {
public:
    explicit TagWriter(DataStream& stream) : stream_(stream) {}

    void put(std::string_view text)
    {
        if (result_ < 0 || text.empty())
            return;
        const auto n = static_cast<int32_t>(text.size());
        const int32_t written = stream_.write(text.data(), n);
        // The total grows only on a complete write; a short one becomes -1, and put then ignores
        // further text.
        result_ = written == n ? result_ + n : (written < 0 ? written : -1);
    }
    void indent(int32_t depth)
    {
        put("\r\n");
        for (int32_t i = 0; i < depth; ++i)
            put("  ");
    }
    // Merges a child's result: an earlier failure wins, then the child's failure, and otherwise
    // the counts add up.
    void add(int32_t result) { result_ = result_ < 0 ? result_ : (result < 0 ? result : result_ + result); }
    int32_t result() const { return result_; }

private:
    DataStream& stream_;
    int32_t result_ = 0;
};

} // namespace

void XmlTag::init(std::string_view name)
{
    clear();
    // The cut comes first, but replacing a blank by '_' keeps the length, so the limit still
    // holds.
    name_ = cutName(name);
    for (char& c : name_) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
            c = '_';
    }
}

void XmlTag::clear()
{
    attributes_.clear();
    children_.clear();
    value_.clear();
}

XmlTag& XmlTag::addChild(std::string_view name)
{
    children_.push_back(std::make_unique<XmlTag>(name));
    return *children_.back();
}

void XmlTag::setValue(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatWholeText(format, arguments);
    va_end(arguments);
    value_ = escapeXmlText(text);
}

XmlTag& XmlTag::addValueChild(std::string_view name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatWholeText(format, arguments);
    va_end(arguments);
    XmlTag& tag = addChild(name);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format
    // again. Escaping happens once, in setValue.
    tag.setValue("%s", text.c_str());
    return tag;
}

void XmlTag::setAttribute(std::string_view name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = escapeXmlText(formatWholeText(format, arguments));
    va_end(arguments);
    // The key is cut like a stored name, so a name over 127 characters finds its earlier entry.
    // Blanks are not replaced here, unlike in init.
    const std::string key = cutName(name);
    for (XmlTagAttribute& attribute : attributes_) {
        if (attribute.name == key) {
            attribute.value = text;
            return;
        }
    }
    attributes_.push_back({key, text});
}

int32_t XmlTag::write(DataStream& stream, int32_t depth) const
{
    TagWriter out(stream);
    out.indent(depth);
    out.put("<");
    out.put(name_);
    for (const XmlTagAttribute& attribute : attributes_) {
        // Escaping has already turned double quotes into entities, so a value with an apostrophe
        // can always be put between double quotes: it's becomes ="it's".
        const bool doubleQuotes = attribute.value.find('\'') != std::string::npos;
        out.put(" ");
        out.put(attribute.name);
        out.put(doubleQuotes ? "=\"" : "='");
        out.put(attribute.value);
        out.put(doubleQuotes ? "\"" : "'");
    }
    if (children_.empty() && value_.empty()) {
        out.put("/>");
        return out.result();
    }
    out.put(">");
    out.put(value_);
    for (const auto& child : children_) {
        if (out.result() >= 0)
            out.add(child->write(stream, depth + 1));
    }
    // Only an element with children gets its closing tag on a new line; after a plain value the
    // line break would become part of the text.
    if (!children_.empty())
        out.indent(depth);
    out.put("</");
    out.put(name_);
    out.put(">");
    return out.result();
}

} // namespace kv
