// Name lists for the pickers (the animation picker among them): the names
// of a group of resources or scene objects, and filtering a list of names
// by a fragment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class ResourceDB;

// What the name lists read of the current scene; nothing without one.
class SceneNameSource {
public:
    // The scene's NPC randomisation groups, each as "$" and its name.
    virtual std::vector<std::string> npcRandomizationGroups() = 0;
    // The names of the scene's models (kind 1) or particles (kind 0).
    virtual std::vector<std::string> sceneObjectNames(int32_t kind) = 0;

protected:
    ~SceneNameSource() = default;
};

class StringHelper {
public:
    // Groups of listResourceNames.
    static constexpr int32_t GROUP_MODEL_FILES = 0;
    static constexpr int32_t GROUP_PARTICLE_FILES = 1;
    static constexpr int32_t GROUP_ANIMATION_FILES = 2;
    static constexpr int32_t GROUP_SCENE_MODELS = 3;
    static constexpr int32_t GROUP_SCENE_PARTICLES = 4;

    // Replaces `out` with the names of a group: the model files (then the
    // scene's NPC groups), particle-effect files or animation files of the
    // packages, or the current scene's models or particles. Names are cut
    // to 127 characters. Another group logs "StringHelper: Group NOT
    // supported" and fails.
    static bool listResourceNames(int32_t group, std::vector<std::string>& out, const ResourceDB& resources,
                                  SceneNameSource& scene);

    // Fills `out` with the names of `names` that contain `fragment` (with
    // `exclude`: that do not contain it), ordered by where the fragment
    // starts. A name equal to the fragment is never kept. Names are cut to
    // 127 characters.
    //
    // limit < 0: a name whose match is followed by a separator ("_", "-",
    // space, "#", "&", "~", "+", "|", ";") is dropped, so "walk" finds "walk2"
    // and "slow_walk" but not "walk_fast".
    // limit > 0: at most `limit` names are kept; once full, a new name takes
    // the place of the first kept name that matched later than it did.
    // Returns true when the limit cut in.
    static bool filterNames(const std::vector<std::string>& names, std::vector<std::string>& out,
                            const std::string& fragment, bool exclude, int32_t limit);
};

} // namespace kv
