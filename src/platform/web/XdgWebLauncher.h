// The Linux desktop's address handler: xdg-open, started without a shell with
// the address as its only argument, and reaped in the background.
#pragma once

#include "platform/web/WebLauncher.h"

namespace kv::platform {

class XdgWebLauncher final : public WebLauncher {
public:
    static constexpr const char* PROGRAM = "xdg-open";

    bool open(const std::string& address) override;
};

} // namespace kv::platform
