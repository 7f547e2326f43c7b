// The scene's light sets: one slot per time of day (0 morning, 1 day, 2
// evening, 3 night), each a light-set name with the library's light set of
// that name, or none when the library has no such light set (the name is
// kept all the same, and asked for again by relink). A scene is set up with
// "<scene>_default" in all four slots and cannot do without it.
//
// Light areas choose other light sets for parts of the scene: a box area
// stands on a trigger waypoint (a model inside its box takes its light
// sets); a camera area holds the light sets of a 2D screen of its name and
// has a box that contains nothing. Both live in one list in creation order,
// so where boxes overlap the area made first wins.
#pragma once

#include "core/math/Vector3.h"
#include "core/volume/IntersectionOBBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class LightSetLibrary;
class Model;
class Scene;
struct LightSet;

struct LightSetSlot {
    std::string name;
    LightSet* set = nullptr;
};

struct LightArea {
    static constexpr int32_t SLOT_COUNT = 4;
    // A camera area's box: far away, so that it contains no model.
    static IntersectionOBBox nowhere();

    std::string name;
    IntersectionOBBox box = nowhere();
    std::array<LightSetSlot, SLOT_COUNT> slots;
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
    // Asks the library again for every slot's light set, of the defaults
    // and of every area, by its name; true when every named slot found it.
    [[nodiscard]] bool relink();

    // The area of that name; none for an empty name.
    LightArea* findArea(const std::string& name) const;
    // Its place in the list; -1 when absent.
    int32_t areaIndex(const std::string& name) const;
    // The first area, in creation order, whose box contains the point.
    LightArea* areaAt(const Vector3& point) const;
    // The area `name` (made when missing) placed on `box`, its slot of the
    // mode named and linked; true when the library has the light set. A
    // mode out of bounds logs "Can't set lightset [%s] on trigger [%s]: mode
    // out of bounds".
    [[nodiscard]] bool setAreaLightSet(const std::string& area, const IntersectionOBBox& box, int32_t mode,
        const std::string& name);
    // The same for the camera area of a screen, whose box contains nothing
    // ("Can't set lightset [%s] on camera [%s]: mode out of bounds").
    [[nodiscard]] bool setCameraLightSet(const std::string& screen, int32_t mode, const std::string& name);
    // An area's light set of the mode; null, and for a mode out of bounds
    // logged ("Can't get lightset from trigger [%s]: mode out of bounds").
    LightSet* areaLightSet(const LightArea& area, int32_t mode) const;
    // A model's light set: in the 2D camera mode (`screen` given) the
    // camera area of the current screen's name when there is one; else the
    // first area containing the point; else the default. No other fallback.
    LightSet* modelLightSet(const Vector3& point, int32_t mode, const std::string* screen) const;
    // Every area standing on a trigger waypoint of its name takes that
    // waypoint's placement and extents again; the scene relights.
    void placeLightAreas();
    // The box of the scene's trigger waypoint `name`; false when there is
    // none.
    static bool triggerBox(Scene& scene, const std::string& name, IntersectionOBBox& out);
    int32_t areaCount() const { return static_cast<int32_t>(areas_.size()); }
    const LightArea& areaAt(int32_t index) const { return *areas_[static_cast<size_t>(index)]; }
    // Areas put back from a saved game, without their light sets until
    // relink.
    void restoreArea(const std::string& name, const std::array<std::string, SLOT_COUNT>& names,
        const IntersectionOBBox& box);
    // A new model takes the default light set of the sky's time of day:
    // none when the slot has none ("Can't get default lightset: mode out of
    // bounds" for a time of day outside 0 to 3); "Try to set model [%s]
    // lightset to %s" for a light set without a name.
    void applyToNewModel(Model& model) const;
    // Deletes every area and forgets the default light sets; their names
    // stay for relink.
    void clear();

    const LightSetSlot& slot(int32_t index) const { return slots_[static_cast<size_t>(index)]; }
    // Names put back from a saved game, without their light sets until relink.
    void restoreNames(const std::array<std::string, SLOT_COUNT>& names);
    // The names a saved game keeps, of the default slots and of a slot: a
    // slot the library had no light set for is saved empty, as it lights
    // (a saved game naming a light set the library lacks is refused).
    std::array<std::string, SLOT_COUNT> savedNames() const;
    static std::string savedName(const LightSetSlot& slot);

private:
    LightSet* request(const std::string& name) const;
    // Slot `mode` of `slots` named and linked; false when out of bounds
    // (logged for the camera or trigger area) or not found.
    bool setSlot(std::array<LightSetSlot, SLOT_COUNT>& slots, int32_t mode, const std::string& name, bool camera,
        const std::string& area);
    LightArea& areaNamed(const std::string& name);

    Scene& scene_;
    LightSetLibrary* library_ = nullptr;
    std::array<LightSetSlot, SLOT_COUNT> slots_;
    std::vector<std::unique_ptr<LightArea>> areas_;
};

} // namespace kv
