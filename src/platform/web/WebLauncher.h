// Handing a web address to the user's browser. The caller decides which
// addresses may go out; a launcher only starts the desktop's handler and
// never waits for it.
#pragma once

#include <string>

namespace kv::platform {

class WebLauncher {
public:
    virtual ~WebLauncher() = default;
    // True when the handler was started with `address` as its one argument.
    virtual bool open(const std::string& address) = 0;
};

// The desktop's own handler (xdg-open).
WebLauncher& systemWebLauncher();

} // namespace kv::platform
