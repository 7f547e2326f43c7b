/*
 * Keeps the set sorted and free of duplicates by looking up a name's place before each insertion.
 */
#include "core/script/ScriptSourceSet.h"

#include "core/container/NamedList.h"

#include <utility>

namespace kv {

bool ScriptSourceSet::add(const char* name)
{
    auto source = std::make_unique<ScriptSource>();
    copyString128(source->name, listNameView(name));
    // Searches for the stored copy, not the argument; when nothing matches, the index is the
    // insertion point.
    const NamePosition position =
        findNamePosition(sources_.size(), source->name, [this](size_t i) { return sources_[i]->name; });
    if (position.found)
        return false;
    sources_.insert(sources_.begin() + static_cast<std::ptrdiff_t>(position.index), std::move(source));
    return true;
}

void ScriptSourceSet::release()
{
    sources_.clear();
    connectedState_ = nullptr;
}

} // namespace kv
