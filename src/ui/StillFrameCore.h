// Stand-in until the 2D interface is built: an empty still-frame layer, the
// guide book's empty document, a text input box that takes nothing, and the
// settings readers of the 2D parts.
#pragma once

#include <cstdint>

namespace kv {

class CurrentTime;
class IniConfig;

class StillFrameCore {
public:
    void update(const CurrentTime& time);
    // The 2D layer's key handling, last step of the key routing.
    bool onKey(int32_t key, bool pressed) { (void)key; (void)pressed; return false; }
};

class XmlData {
public:
    void clear() {}
};

class UnicodeInputBox {
public:
    bool onKey(int32_t key, bool pressed) { (void)key; (void)pressed; return false; }
    bool onChar(char16_t character) { (void)character; return false; }
};

void readStillFrameHelperSettings(IniConfig& settings); // tools
void readStillFrameSettings(IniConfig& settings);       // debug, stillframe

} // namespace kv
