// Read-only access to the system settings store that installers write (the
// language an installer chose, for one). Linux has no such store, so the
// system backend answers "absent" for everything; tests use FakeRegistry.
#pragma once

#include <cstddef>
#include <algorithm>
#include <optional>
#include <string>

namespace kv::platform {

class Registry {
public:
    // A value is read into a buffer of this many bytes, terminator included.
    static constexpr size_t VALUE_CAPACITY = 2048;

    virtual ~Registry() = default;

    // The text value `valueName` of the machine-wide key `keyPath`, cut to
    // VALUE_CAPACITY - 1 bytes; empty when the key or value is absent.
    std::optional<std::string> readString(const std::string& keyPath, const std::string& valueName) const;

protected:
    virtual std::optional<std::string> query(const std::string& keyPath, const std::string& valueName) const = 0;
};

// The process's registry: always absent on Linux.
const Registry& systemRegistry();

} // namespace kv::platform
