// The script files of the resource packages: every .lua file under a mask
// (every group of the extension when the mask is empty), found and loaded
// through the resource database. Its names are the database's file names,
// so the chunk of "main" is named "@main".
#pragma once

#include "core/script/ScriptHost.h"

#include <string>
#include <vector>

namespace kv {

class ResourceDB;

class ResourceScriptSources final : public ScriptSourceProvider {
public:
    explicit ResourceScriptSources(ResourceDB& db, std::string mask = "");

    std::vector<std::string> scriptNames() override;
    bool findScript(const std::string& name, std::string& fileName) override;
    bool readScript(const std::string& name, MemoryStream& text) override;

private:
    ResourceDB& db_;
    std::string mask_;
};

} // namespace kv
