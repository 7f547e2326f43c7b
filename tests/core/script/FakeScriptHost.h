// A script host for tests: debug flags and the session's loadEnabled flag as
// plain fields, and script files held in memory.
#pragma once

#include "core/script/ScriptHost.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

class FakeScriptHost final : public ScriptHost, public ScriptSourceProvider {
public:
    uint32_t flags = 0;
    bool load = false;
    // Listed names, in package order (a name may repeat); the file of a name
    // is the first with that name.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> missing;    // listed, but not found
    std::set<std::string> unreadable;    // found, but their reading fails

    uint32_t debugFlags() const override { return flags; }
    bool loadEnabled() const override { return load; }
    void setLoadEnabled(bool enabled) override { load = enabled; }
    ScriptSourceProvider* scriptSources() override { return this; }

    std::vector<std::string> scriptNames() override
    {
        std::vector<std::string> names = missing;
        for (const auto& file : files)
            names.push_back(file.first);
        return names;
    }

    bool findScript(const std::string& name, std::string& fileName) override
    {
        for (const auto& file : files) {
            if (file.first == name) {
                fileName = name;
                return true;
            }
        }
        return false;
    }

    bool readScript(const std::string& name, MemoryStream& text) override
    {
        if (unreadable.count(name))
            return false;
        for (const auto& file : files) {
            if (file.first == name)
                return text.write(file.second.data(), static_cast<int32_t>(file.second.size())) >= 0;
        }
        return false;
    }
};

} // namespace kv::test
