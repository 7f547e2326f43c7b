/*
 * Wraps the platform's code page conversions so that a failure is logged and becomes an empty
 * text, which the result alone does not tell apart from an empty source.
 */
#include "core/util/TextEncoding.h"

#include "core/log/Logger.h"
#include "platform/text/CodePage.h"

namespace kv {

std::string wideToMultiByte(std::u16string_view text, uint32_t codePage)
{
    auto converted = platform::utf16ToCodePage(text, codePage);
    if (!converted) {
        logger().error("Can't convert text to code page %u", codePage);
        return {};
    }
    // Moving the text out of the result saves a copy.
    return std::move(*converted);
}

std::u16string multiByteToWide(std::string_view text, uint32_t codePage)
{
    auto converted = platform::codePageToUtf16(text, codePage);
    if (!converted) {
        logger().error("Can't convert text from code page %u", codePage);
        return {};
    }
    return std::move(*converted);
}

} // namespace kv
