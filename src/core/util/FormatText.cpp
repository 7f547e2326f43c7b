/*
 * Formats in two passes, the first only measuring the length.
 */
#include "core/util/FormatText.h"

#include <cstdio>

namespace kv {

std::string formatWholeText(const char* format, va_list arguments)
{
    if (!format)
        return {};
    va_list measuring;
    // A va_list can be walked only once, so measuring takes a copy.
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return {};
    // One extra byte for vsnprintf's terminator, dropped again below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace kv
