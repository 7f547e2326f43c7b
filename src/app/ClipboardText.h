// The desktop's clipboard as the engine's 8-bit text (the configured code
// page): characters the page lacks become '?'. Failures are silent, as the
// scripts expect: no clipboard, or no text on it, reads as false.
#pragma once

#include <cstddef>
#include <string>

namespace kv {
namespace platform {
class Clipboard;
}

// At most `maxBytes` bytes of 8-bit text; false when there is no text.
bool getClipboardText(platform::Clipboard* clipboard, std::string& out, size_t maxBytes);
void setClipboardText(platform::Clipboard* clipboard, const std::string& text);

} // namespace kv
