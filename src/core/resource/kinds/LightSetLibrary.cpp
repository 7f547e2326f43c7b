#include "core/resource/kinds/LightSetLibrary.h"

#include "core/log/Logger.h"

#include <algorithm>

namespace kv {

LightSetLibrary::LightSetLibrary(ResourceContext& context) : DataManager(context, dataManagerInfo(DATA_LIGHT_SETS)) {}

int32_t LightSetLibrary::readResource(DataStream& stream, const char* name, int32_t mode)
{
    (void)stream;
    (void)name;
    (void)mode;
    logger().error("This resource (LSL) loaded at request base only");
    return -1;
}

bool LightSetLibrary::preload()
{
    releaseAll();
    return true;
}

void LightSetLibrary::releaseAll()
{
    sets_.clear();
}

LightSet* LightSetLibrary::request(std::string_view name, bool quiet)
{
    (void)quiet; // the stand-in finds every name
    if (name.empty()) {
        logger().scriptError("Can't request lightset with empty NAME!! []");
        return nullptr;
    }
    const std::string wanted(name.substr(0, NAME_LIMIT));
    const auto position = std::lower_bound(sets_.begin(), sets_.end(), wanted,
        [](const std::unique_ptr<LightSet>& set, const std::string& key) { return set->name < key; });
    if (position != sets_.end() && (*position)->name == wanted)
        return position->get();
    auto set = std::make_unique<LightSet>();
    set->name = wanted;
    return sets_.insert(position, std::move(set))->get();
}

} // namespace kv
