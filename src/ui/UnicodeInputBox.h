// The one text input box: while an edit runs it takes the keyboard before
// anything else. No edit can be started yet, so it takes no key and no
// character and the keys go on to the rest of the routing.
#pragma once

#include <cstdint>

namespace kv {

class UnicodeInputBox {
public:
    // True when the box took the key.
    bool onKey(int32_t key, bool pressed)
    {
        (void)key;
        (void)pressed;
        return false;
    }
    // True when the box took the typed character.
    bool onChar(char16_t character)
    {
        (void)character;
        return false;
    }
};

} // namespace kv
