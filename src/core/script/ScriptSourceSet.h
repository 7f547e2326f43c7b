// The .lua files of the resource packages, one per name, sorted by name
// byte-wise so that they load in that order whatever the package order.
#pragma once

#include "core/stream/MemoryStream.h"
#include "core/util/StringUtils.h"

#include <lua.hpp>
#include <memory>
#include <vector>

namespace kv {

struct ScriptSource {
    bool consumed = false; // the reader has handed the whole text to Lua
    MemoryStream text;     // the file, held while it is compiled
    char name[NAME_CAPACITY] = {};
};

class ScriptSourceSet {
public:
    // Adds a source at its sorted place; false when the name is already there.
    bool add(const char* name);
    const std::vector<std::unique_ptr<ScriptSource>>& sources() const { return sources_; }

    // The state the sources were loaded into; null before loading.
    lua_State* connectedState() const { return connectedState_; }
    void connect(lua_State* L) { connectedState_ = L; }
    // Deletes every source and disconnects the set.
    void release();

private:
    lua_State* connectedState_ = nullptr;
    std::vector<std::unique_ptr<ScriptSource>> sources_;
};

} // namespace kv
