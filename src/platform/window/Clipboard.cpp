#include "platform/window/Clipboard.h"

namespace kv::platform {

std::optional<std::string> Clipboard::text(size_t maxBytes)
{
    std::optional<std::string> content = readText();
    if (content)
        *content = cutUtf8(*content, maxBytes);
    return content;
}

std::string cutUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // A continuation byte (10xxxxxx) at the cut means a character spans it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace kv::platform
