/*
 * Builds the name lists for pickers. listResourceNames gathers the names of one group from the
 * resource database or the scene, and filterNames narrows a list by a fragment and orders it by
 * where the fragment occurs. Both cut names to NAME_CAPACITY - 1 characters.
 */
#include "core/util/StringHelper.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/resource/ResourceKinds.h"
#include "core/util/StringUtils.h"

#include <string_view>
#include <utility>

namespace kv {
namespace {

constexpr std::string_view SEPARATORS = "_- #&~+|;";

// Where fragment first occurs in name, or npos. Names hold at most 127
// characters, so a match must start before NAME_CAPACITY - length(fragment).
size_t findFragment(std::string_view name, std::string_view fragment)
{
    const size_t searchEnd = fragment.size() < NAME_CAPACITY ? NAME_CAPACITY - fragment.size() : 0;
    // An empty fragment matches every nonempty name at 0.
    for (size_t k = 0; k < searchEnd && k < name.size(); ++k) {
        if (name.substr(k, fragment.size()) == fragment)
            return k;
    }
    return std::string_view::npos;
}

} // namespace

bool StringHelper::filterNames(const std::vector<std::string>& names, std::vector<std::string>& out,
                               const std::string& fragment, bool exclude, int32_t limit)
{
    // names must be a different vector from out, or this would empty the input.
    out.clear();
    // positions[i] belongs to out[i]; each push, replacement and swap below has to change both.
    std::vector<size_t> positions;
    bool limited = false;
    for (const std::string& full : names) {
        const std::string_view name = std::string_view(full).substr(0, NAME_CAPACITY - 1);
        const size_t found = findFragment(name, fragment);
        const bool contains = found != std::string_view::npos;
        // Keeps names with the fragment, or with exclude set those without it.
        if (contains == exclude)
            continue;
        if (name == fragment)
            continue;
        // Names without the fragment all get 0, so the ordering below leaves them in input order.
        const size_t k = contains ? found : 0;
        // A negative limit sets no maximum but drops names where a separator follows the first
        // match: for "wolf", "wolf_old" goes and "wolfpack" stays.
        if (limit < 0 && contains) {
            const size_t after = k + fragment.size();
            if (after < name.size() && SEPARATORS.find(name[after]) != std::string_view::npos)
                continue;
        }
        if (limit > 0 && out.size() >= static_cast<size_t>(limit)) {
            limited = true;
            for (size_t i = 0; i < out.size(); ++i) {
                // The first entry with a later match gives way, not the latest one: positions 4
                // and 5 with a new 1 become 1 and 5. If there is none, the new name is dropped.
                if (positions[i] > k) {
                    out[i] = std::string(name);
                    positions[i] = k;
                    break;
                }
            }
            continue;
        }
        out.emplace_back(name);
        positions.push_back(k);
    }
    // Ordered by match position; this exchange order is the one the pickers
    // have always shown for equal positions.
    for (size_t i = 0; i < out.size(); ++i) {
        // Not a stable sort: A at 2, B at 2, C at 1 come out as C, B, A, where a stable one would
        // give C, A, B.
        for (size_t j = i + 1; j < out.size(); ++j) {
            if (positions[i] > positions[j]) {
                std::swap(out[i], out[j]);
                std::swap(positions[i], positions[j]);
            }
        }
    }
    // True means at least one name that passed the filter was left out.
    return limited;
}

bool StringHelper::listResourceNames(int32_t group, std::vector<std::string>& out, const ResourceDB& resources,
                                     SceneNameSource& scene)
{
    // Comes before the group is checked, so an unsupported group also leaves the list empty.
    out.clear();
    const auto filesOf = [&resources](ResourceKind kind) {
        const ResourceTypeDescriptor& type = resourceType(kind);
        return resources.namesOf(type.headerExtension, type.mask);
    };
    std::vector<std::string> names;
    switch (group) {
    case GROUP_MODEL_FILES: {
        names = filesOf(RESOURCE_MODEL);
        const std::vector<std::string> groups = scene.npcRandomizationGroups();
        // The scene's groups follow the model files unsorted, and a name in both appears twice.
        names.insert(names.end(), groups.begin(), groups.end());
        break;
    }
    case GROUP_PARTICLE_FILES: names = filesOf(RESOURCE_PARTICLE); break;
    case GROUP_ANIMATION_FILES: names = filesOf(RESOURCE_ANIMATION); break;
    case GROUP_SCENE_MODELS: names = scene.sceneObjectNames(1); break;
    case GROUP_SCENE_PARTICLES: names = scene.sceneObjectNames(0); break;
    default: return logger().error("StringHelper: Group NOT supported");
    }
    for (std::string& name : names)
        out.push_back(name.substr(0, NAME_CAPACITY - 1));
    return true;
}

} // namespace kv
