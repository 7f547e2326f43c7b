// The game's Lua files as the resource database holds them.
#pragma once

#include "core/script/ScriptHost.h"

namespace kv {

class ResourceDB;

class ResourceScriptSources final : public ScriptSourceProvider {
public:
    explicit ResourceScriptSources(ResourceDB& resources) : resources_(resources) {}
    std::vector<std::string> scriptNames() override;
    bool findScript(const std::string& name, std::string& fileName) override;
    bool readScript(const std::string& name, MemoryStream& text) override;

private:
    ResourceDB& resources_;
};

} // namespace kv
