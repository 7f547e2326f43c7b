// What the script engine asks of the game around it. The application's script
// host adapter implements it; tests use a small fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class MemoryStream;

// Bits of the game's debug flags that the script engine reads.
inline constexpr uint32_t DEBUG_SCRIPT_CALL_LOG = 0x2;
inline constexpr uint32_t DEBUG_ENABLE_SCRIPT_MSG = 0x8;
inline constexpr uint32_t DEBUG_ENABLE_SCRIPT_LOG_MSG = 0x10000;

// Where the .lua files come from: the resource database, or memory in tests.
class ScriptSourceProvider {
public:
    virtual ~ScriptSourceProvider() = default;
    // The names of the .lua files under the current resource mask, in any
    // order; a name may come more than once (several packages).
    virtual std::vector<std::string> scriptNames() = 0;
    // The file's name as the resource database gives it (the chunk is named
    // after it); false when there is no such file.
    [[nodiscard]] virtual bool findScript(const std::string& name, std::string& fileName) = 0;
    // Fills `text` with the whole file; false when it could not be read.
    [[nodiscard]] virtual bool readScript(const std::string& name, MemoryStream& text) = 0;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // The game's debug flags (DEBUG_* above).
    virtual uint32_t debugFlags() const = 0;
    // The game session's loadEnabled flag, which queued events run with.
    virtual bool loadEnabled() const = 0;
    virtual void setLoadEnabled(bool enabled) = 0;
    // The script files; null when there are none.
    virtual ScriptSourceProvider* scriptSources() = 0;
};

} // namespace kv
