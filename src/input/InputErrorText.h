// The text the device layer's messages give for a device-set result.
#pragma once

#include "platform/input/InputSystem.h"

namespace kv {

// "Unknown Error" for results without a text; the two version results also
// log an error of their own first.
const char* directInputErrorText(platform::InputResult result);

} // namespace kv
