// A registry filled by the test: values under keys, read back through the
// same rules as the system one.
#pragma once

#include "platform/registry/Registry.h"

#include <map>
#include <utility>

namespace kv::platform {

class FakeRegistry final : public Registry {
public:
    void set(const std::string& keyPath, const std::string& valueName, const std::string& text)
    {
        values_[{keyPath, valueName}] = text;
    }

protected:
    std::optional<std::string> query(const std::string& keyPath, const std::string& valueName) const override
    {
        const auto found = values_.find({keyPath, valueName});
        if (found == values_.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

} // namespace kv::platform
