/*
 * Moves text between the desktop's UTF-8 clipboard and the engine's system code page, going
 * through wide text in both directions.
 */
#include "app/ClipboardText.h"

#include "core/util/TextEncoding.h"
#include "platform/text/CodePage.h"
#include "platform/window/Clipboard.h"

namespace kv {
namespace {

// The most UTF-8 bytes one 8-bit character can become.
constexpr size_t UTF8_BYTES_PER_CHARACTER = 3;

} // namespace

bool getClipboardText(platform::Clipboard* clipboard, std::string& out, size_t maxBytes)
{
    if (!clipboard)
        return false;
    const std::optional<std::string> utf8 = clipboard->text(maxBytes * UTF8_BYTES_PER_CHARACTER);
    if (!utf8)
        return false;
    out = wideToMultiByte(multiByteToWide(*utf8, platform::CODE_PAGE_UTF8), platform::CODE_PAGE_SYSTEM);
    // The limit above allows for the widest characters; with maxBytes = 10, 30 ASCII bytes may
    // arrive and stay 30 after conversion, so the result is cut here.
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    return true;
}

void setClipboardText(platform::Clipboard* clipboard, const std::string& text)
{
    if (clipboard)
        clipboard->setText(wideToMultiByte(multiByteToWide(text, platform::CODE_PAGE_SYSTEM), platform::CODE_PAGE_UTF8));
}

} // namespace kv
