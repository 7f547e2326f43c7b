/*
 * Gives scripts a browsable list of animation files, by group and by name. File names come from a
 * listing callback for the chosen set; listGroups reduces them to prefixes and listNames keeps
 * those of the selected group. Both results are cached in sorted lists without duplicates, which
 * lets lookups use binary search and gives scripts a plain index. An empty cache counts as not
 * listed yet and is filled on demand.
 */
#include "model/anim/AnimationsScript.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"

#include <algorithm>
#include <cctype>

namespace kv {
namespace {

// Inserts the text at its byte-wise sorted place unless it is there.
void insertSorted(std::vector<std::string>& list, std::string text)
{
    // lower_bound gives both the place to insert and the only place where an equal text could be,
    // so one search keeps the list sorted and unique.
    const auto at = std::lower_bound(list.begin(), list.end(), text);
    if (at == list.end() || *at != text)
        list.insert(at, std::move(text));
}

// Works only on a list in the byte order that insertSorted keeps. Gives -1 when the text is
// absent.
int32_t indexOf(const std::vector<std::string>& list, std::string_view text)
{
    const auto at = std::lower_bound(list.begin(), list.end(), text,
                                     [](const std::string& item, std::string_view key) { return item < key; });
    return at != list.end() && *at == text ? static_cast<int32_t>(at - list.begin()) : -1;
}

} // namespace

// Without a listing callback the result is empty, and so are the groups and names.
std::vector<std::string> AnimationDataManagerScript::files() const
{
    return listing_ ? listing_(shared_ ? SHARED_SET : LEVELS_SET) : std::vector<std::string>();
}

void AnimationDataManagerScript::listGroups()
{
    groups_.clear();
    for (const std::string& file : files()) {
        std::string group = file.substr(0, NAME_LIMIT);
        const size_t dot = group.find('.');
        // The dot stays in the group: "hero.walk" gives "hero.", which as a prefix does not match
        // "heroine.walk". A name without a dot is a group by itself.
        if (dot != std::string::npos)
            group.resize(dot + 1);
        insertSorted(groups_, std::move(group));
    }
}

void AnimationDataManagerScript::listNames()
{
    // The selection is an index into the groups, so they must be there before it can become a
    // prefix.
    if (selected_ >= 0 && groups_.empty())
        listGroups();
    // No selection, or an index past the end, gives an empty prefix, which lets all names through.
    const std::string prefix =
        selected_ >= 0 && selected_ < static_cast<int32_t>(groups_.size()) ? groups_[static_cast<size_t>(selected_)] : "";
    names_.clear();
    for (const std::string& file : files()) {
        std::string name = file.substr(0, NAME_LIMIT);
        if (!prefix.empty() && name.compare(0, prefix.size(), prefix) != 0)
            continue;
        insertSorted(names_, std::move(name));
    }
}

void AnimationDataManagerScript::setShared(bool shared)
{
    if (shared == shared_)
        return;
    shared_ = shared;
    listGroups();
    // The old index belongs to the other set's groups. It is dropped before listNames runs, so
    // that names of the whole new set are listed.
    selected_ = -1;
    listNames();
}

std::string AnimationDataManagerScript::group() const
{
    return selected_ >= 0 && selected_ < static_cast<int32_t>(groups_.size()) ? groups_[static_cast<size_t>(selected_)]
                                                                              : std::string();
}

void AnimationDataManagerScript::selectGroup(const char* name)
{
    if (!name || !*name) {
        selected_ = -1;
        return;
    }
    // Searches the groups as they are and does not list them, so with an empty list no name is
    // found.
    const int32_t found = indexOf(groups_, name);
    if (found >= 0)
        selected_ = found;
    else
        logger().scriptError("Can't select animation group %s: NOT found", name);
    // Also runs after a failed search, and then lists the names of the kept selection again.
    listNames();
}

int32_t AnimationDataManagerScript::groupCount()
{
    // A set without files stays empty, so each call asks the listing again.
    if (groups_.empty())
        listGroups();
    return static_cast<int32_t>(groups_.size());
}

std::string AnimationDataManagerScript::groupName(int32_t index)
{
    // groupCount fills the list when needed, so a script may ask for a name without asking for the
    // count first.
    if (index < 0 || index >= groupCount()) {
        logger().scriptError("Invalid animation group index [%i]", index);
        return "INVALID INDEX";
    }
    return groups_[static_cast<size_t>(index)];
}

int32_t AnimationDataManagerScript::count()
{
    if (names_.empty())
        listNames();
    return static_cast<int32_t>(names_.size());
}

std::string AnimationDataManagerScript::name(int32_t index)
{
    // Unlike groupName, a bad index here is answered only by the text, with no script error.
    if (index < 0 || index >= count())
        return "Invalid INDEX";
    return names_[static_cast<size_t>(index)];
}

std::string AnimationDataManagerScript::findGroup(const char* text)
{
    if (groups_.empty())
        listGroups();
    std::string working = std::string(text ? text : "").substr(0, NAME_LIMIT);
    // Groups end with their dot, so the text gets one too, unless it already has the full
    // NAME_LIMIT length.
    if (working.size() < NAME_LIMIT)
        working += '.';
    for (char& c : working)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Drops one character from the front per round, so the longest match wins: "xHero" becomes
    // "xhero.", which is no group, then "hero.", which is.
    for (std::string_view tail = working; !tail.empty(); tail.remove_prefix(1)) {
        const int32_t found = indexOf(groups_, tail);
        if (found >= 0)
            return groups_[static_cast<size_t>(found)];
    }
    return {};
}

void registerAnimationsScript(lua_State* L, AnimationDataManagerScript& script)
{
    using Self = AnimationDataManagerScript;
    // Indices are passed on unchanged and count from 0, unlike Lua's own tables, so a script loops
    // up to the count minus 1.
    bind::ClassBuilder<Self>(L, "Animations")
        .classof("Animations")
        .property(
            "shared", [](Self& self) { return self.shared(); }, [](Self& self, bool shared) { self.setShared(shared); },
            "The set listed: true the shared animations, false the levels'. Changing it lists the groups again, "
            "deselects the group and lists the names again.")
        .property(
            "group", [](Self& self) { return self.group(); },
            [](Self& self, const char* name) { self.selectGroup(name); },
            "The selected group (\"\" for none). Setting a listed group selects it and lists its names; an empty "
            "text deselects; an unknown group is a script error and keeps the selection. List the groups first.")
        .method("group_count", [](Self& self) { return self.groupCount(); },
            "The number of groups (name prefixes up to the first dot), listing them when the list is empty.")
        .method("group_name", [](Self& self, int32_t index) { return self.groupName(index); },
            "(index from 0): the group's name, such as \"hero.\"; out of range a script error and \"INVALID INDEX\".")
        .method("count", [](Self& self) { return self.count(); },
            "The number of animation names (of the selected group, or all), listing them when the list is empty.")
        .method("name", [](Self& self, int32_t index) { return self.name(index); },
            "(index from 0): the animation's name; out of range \"Invalid INDEX\".")
        .method("find_group", [](Self& self, const char* text) { return self.findGroup(text); },
            "(text): the group named by the longest tail of the text, lower-cased (\"xhero\" finds \"hero.\"); "
            "\"\" when none.")
        .note("Lists the animation files of the packages by name, grouped by the prefix up to the first dot; "
              "it loads no animation.");
    bind::Module(L).global("animations", script, "The animation files of the packages, by group.");
}

} // namespace kv
