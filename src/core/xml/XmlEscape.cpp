/*
 * Turns 8-bit text into pure ASCII that can stand in XML, one byte at a time, looking up the bytes
 * that need a numeric reference in a table built on first use.
 */
#include "core/xml/XmlEscape.h"

#include "core/util/TextEncoding.h"

#include <array>
#include <cstdio>

namespace kv {
namespace {

// The UTF-16 unit of each byte in the configured code page, made once.
const std::array<char16_t, 256>& byteUnits()
{
    // The table is filled once, so a code page configured after the first call has no effect here.
    // A byte that converts to nothing stands for its own value.
    static const std::array<char16_t, 256> units = [] {
        std::array<char16_t, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const std::u16string wide = multiByteToWide(std::string_view(&c, 1));
            table[static_cast<size_t>(byte)] = wide.empty() ? static_cast<char16_t>(byte) : wide[0];
        }
        return table;
    }();
    return units;
}

} // namespace

std::string escapeXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\0')
            break;
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '"': out += "&quot;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        default: break;
        }
        const auto byte = static_cast<unsigned char>(c);
        // The apostrophe passes unchanged, which is why XmlTag::write chooses its quotes by it. A
        // line feed becomes "&#x000A;".
        if (byte >= 32 && byte <= 126 && c != '!') {
            out += c;
            continue;
        }
        char reference[16];
        std::snprintf(reference, sizeof(reference), "&#x%04X;", static_cast<unsigned>(byteUnits()[byte]));
        out += reference;
    }
    return out;
}

} // namespace kv
