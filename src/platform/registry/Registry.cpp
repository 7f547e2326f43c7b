#include "platform/registry/Registry.h"

namespace kv::platform {
namespace {

class AbsentRegistry final : public Registry {
protected:
    std::optional<std::string> query(const std::string&, const std::string&) const override { return std::nullopt; }
};

} // namespace

std::optional<std::string> Registry::readString(const std::string& keyPath, const std::string& valueName) const
{
    std::optional<std::string> value = query(keyPath, valueName);
    if (value) {
        // The stored value ends at its first terminator, as in the buffer it
        // would be read into.
        value->resize(std::min(value->find('\0'), std::min(value->size(), VALUE_CAPACITY - 1)));
    }
    return value;
}

const Registry& systemRegistry()
{
    static const AbsentRegistry registry;
    return registry;
}

} // namespace kv::platform
