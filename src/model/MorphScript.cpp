/*
 * Gives scripts read-only access to the lip-sync track list: both methods ask the manager for its
 * files on each call and keep nothing between calls.
 */
#include "model/MorphScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "model/anim/MorphDataManager.h"

#include <string>
#include <vector>

namespace kv {

void registerMorphScript(lua_State* L, MorphDataManager* morphs)
{
    bind::ClassBuilder<MorphDataManager>(L, "Morph")
        .classof("Morph")
        .method("count", [](const MorphDataManager& self) { return static_cast<int32_t>(self.lipFiles().size()); },
            "The number of lip-sync tracks (.lip files) the game's packages hold.")
        .method("name",
            [](const MorphDataManager& self, int32_t index) -> std::string {
                const std::vector<std::string> files = self.lipFiles();
                // Scripts count from 1, the vector from 0: with three files, index 3 reads
                // files[2], while 0 and 4 get the error text. An empty list refuses every index.
                if (index < 1 || index > static_cast<int32_t>(files.size()))
                    return "Invalid INDEX";
                const std::string& file = files[static_cast<size_t>(index - 1)];
                return file.empty() ? "Invalid index" : file;
            },
            "(index): the name of the index-th lip-sync track, counted from 1; \"Invalid INDEX\" outside "
            "1..count.");
    // The dereference needs this check, as a null manager is allowed.
    if (morphs)
        bind::Module(L).global("morphs", *morphs, "The lip-sync tracks the models speak their lines with.");
}

} // namespace kv
