// A scene's reference to its screen-action data and the name of the screen
// selected in it: the hit test of each frame, the 2D light sets and the
// "ScreenActions" script class work on that screen. The instance is an
// owner of its resource while the scene is pushed; the selection, the flags
// and the cursor survive saving.
#pragma once

#include "core/resource/ResourceOwner.h"
#include "core/util/StringUtils.h"
#include "ui/SceneActionInstanceRecord.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

struct ActionScreen;
class DataStream;
class KvSceneActionData;
class ResourceEntry;

class SceneActionInstance final : public ResourceOwner {
public:
    static constexpr uint32_t FLAG_PUSHED = SceneActionInstanceRecord::FLAG_PUSHED;
    static constexpr uint32_t FLAG_SHOWN = 0x4;
    static constexpr uint32_t FLAG_DRAWING = 0x8;
    static constexpr uint32_t FLAG_DRAW_FINISHED = 0x10;

    // `resource` may be none (a scene without a data manager): then no
    // screen can be selected. `owner` names the scene in messages.
    SceneActionInstance(ResourceEntry* resource, std::string owner);
    // Leaves its resource when still pushed.
    ~SceneActionInstance() override;
    SceneActionInstance(const SceneActionInstance&) = delete;
    SceneActionInstance& operator=(const SceneActionInstance&) = delete;

    // The selected screen's name; empty when none is selected.
    const char* selectedScreen() const { return selected_; }
    ResourceEntry* resource() const { return resource_; }
    const std::string& owner() const { return owner_; }

    // The data, its resource loaded when it is not; none, logged "Can't load
    // screen data source", when it cannot be loaded.
    KvSceneActionData* data() const;
    // The selected screen; none when nothing is selected (silently), when the
    // data cannot be loaded, or when the data holds no screen of that name
    // ("Current selected screen is invalid: Maybe screens structure
    // changed?").
    ActionScreen* currentScreen() const;
    // Null clears the selection. Otherwise the screen must exist in the data
    // ("Can't select screen [%s]: screen with specified name NOT exist"; an
    // empty name never does); the selection stays on failure. Tells the
    // screen-switch listener; true on success.
    bool selectScreen(const char* name);
    // Takes the name (cut to 127 characters) as the selection unchecked: the
    // editor's rename of the selected screen.
    void setSelectedName(const char* name);

    // Called after every successful selection of a screen.
    std::function<void(const SceneActionInstance&)> onScreenSwitch;

    SceneActionInstanceRecord record() const;
    // Takes the saved selection unchecked, flags without the pushed bit, the
    // cursor and the two values.
    void restore(const SceneActionInstanceRecord& saved);
    // The save record; bytes moved or the first negative result. A read
    // changes the instance only when the whole record was read.
    [[nodiscard]] int32_t write(DataStream& stream) const { return record().write(stream); }
    [[nodiscard]] int32_t read(DataStream& stream);

    const char* resourceOwnerName() const override { return owner_.c_str(); }
    // The manager is cleared under the scene: the entry is no longer ours.
    void resourceGone() override { resource_ = nullptr; }

    uint32_t flags = 0;
    int32_t cursor = 0;
    // Kept in the save record; nothing reads them.
    int32_t first = -1;
    int32_t second = -1;

private:
    char selected_[NAME_CAPACITY] = {};
    ResourceEntry* resource_;
    std::string owner_;
};

} // namespace kv
