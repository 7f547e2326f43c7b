// The scene's default light sets: one slot per time of day (0 morning, 1
// day, 2 evening, 3 night), each a light-set name with the library's light
// set of that name, or none when the library has no such light set (the
// name is kept all the same, and asked for again by relink). A scene is set
// up with "<scene>_default" in all four slots and cannot do without it.
#pragma once

#include <array>
#include <string>

namespace kv {

class LightSetLibrary;
class Model;
class Scene;
struct LightSet;

struct LightSetSlot {
    std::string name;
    LightSet* set = nullptr;
};

class SceneLightSets {
public:
    static constexpr int32_t SLOT_COUNT = 4;
    // Light-set names hold at most this many characters.
    static constexpr size_t NAME_LIMIT = 127;
    // Appended to the scene's name for its default light set.
    static constexpr const char* DEFAULT_SUFFIX = "_default";

    explicit SceneLightSets(Scene& scene) : scene_(scene) {}
    SceneLightSets(const SceneLightSets&) = delete;
    SceneLightSets& operator=(const SceneLightSets&) = delete;

    // Where light sets are asked for; none finds nothing.
    void setLibrary(LightSetLibrary* library) { library_ = library; }

    // "<scene>_default" for every time of day; false, with the critical
    // banner and "Required default lightset [%s]", when any is not found.
    [[nodiscard]] bool setDefaults();
    // The slot of the mode (5: the sky's time of day) named and linked;
    // true when the library has the light set. A mode out of bounds logs
    // "Can't set default lightset [%s]: mode out of bounds" and changes
    // nothing.
    [[nodiscard]] bool setDefaultLightSet(int32_t mode, const std::string& name);
    // The light set of the mode's slot; null when it has none, and, logged
    // ("Can't get default lightset: mode out of bounds"), for a mode out of
    // bounds.
    LightSet* defaultLightSet(int32_t mode) const;
    // Asks the library again for every slot's light set by its name; true
    // when every named slot found it.
    [[nodiscard]] bool relink();
    // A new model takes the default light set of the sky's time of day:
    // none when the slot has none ("Can't get default lightset: mode out of
    // bounds" for a time of day outside 0 to 3); "Try to set model [%s]
    // lightset to %s" for a light set without a name.
    void applyToNewModel(Model& model) const;
    // Forgets the light sets; the names stay.
    void clear();

    const LightSetSlot& slot(int32_t index) const { return slots_[static_cast<size_t>(index)]; }
    // Names put back from a saved game, without their light sets until relink.
    void restoreNames(const std::array<std::string, SLOT_COUNT>& names);
    std::array<std::string, SLOT_COUNT> names() const;

private:
    LightSet* request(const std::string& name) const;

    Scene& scene_;
    LightSetLibrary* library_ = nullptr;
    std::array<LightSetSlot, SLOT_COUNT> slots_;
};

} // namespace kv
