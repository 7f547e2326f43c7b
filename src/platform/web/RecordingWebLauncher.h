// A launcher for tests: it starts nothing, keeps every address it was given
// and answers a chosen result.
#pragma once

#include "platform/web/WebLauncher.h"

#include <string>
#include <vector>

namespace kv::platform {

class RecordingWebLauncher final : public WebLauncher {
public:
    explicit RecordingWebLauncher(bool result = true) : result_(result) {}

    bool open(const std::string& address) override
    {
        opened_.push_back(address);
        return result_;
    }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    bool result_;
    std::vector<std::string> opened_;
};

} // namespace kv::platform
