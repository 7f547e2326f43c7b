// Stand-in until dialogs are built: a scene's main dialog as the game core
// asks it for entity names. It runs while its state index is 0 or more, and
// its alias table maps names (roles) to the names of the scene's objects; a
// name not in the table is added as an alias of the object of that name.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kv {

class Dialog {
public:
    // -1 while the dialog does not run.
    int32_t stateIndex = -1;

    // The object name an alias stands for.
    void addAlias(const std::string& alias, const std::string& object);
    // The object name `name` stands for, adding `name` for itself when new.
    const std::string& findOrAddAlias(const std::string& name);

private:
    std::map<std::string, std::string> aliases_;
};

} // namespace kv
