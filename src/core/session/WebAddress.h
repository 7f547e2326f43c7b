// Opening a web page from a script (game.openWeb). Only http and https
// addresses leave the game: anything else (file:, javascript:, a program's
// name) could make the desktop run or show something the player never chose.
#pragma once

#include "platform/web/WebLauncher.h"

#include <string>

namespace kv {

// An address that begins with "http://" or "https://" (scheme in any case),
// names something after it, and holds no blanks or control characters.
bool isWebAddress(const std::string& address);

// Hands a web address to the launcher. A refused address, or a launcher
// that cannot start, is logged and gives false.
bool openWebAddress(const std::string& address, platform::WebLauncher& launcher = platform::systemWebLauncher());

} // namespace kv
