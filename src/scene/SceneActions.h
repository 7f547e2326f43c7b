// Stand-in until the 2D interface's screen actions are built: a scene's
// screen-actions object as the game core's commands reach it. It is named
// after the scene's screen, holds screens of named layers with clickable
// rectangles (on the 256 x 192 action grid), the current screen, the flags
// of showing and drawing and the cursor number of the screens.
#pragma once

#include "scene/SceneActionsRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;

class SceneActions {
public:
    static constexpr uint32_t FLAG_SHOWN = 0x4;
    static constexpr uint32_t FLAG_DRAWING = 0x8;
    static constexpr uint32_t FLAG_DRAW_FINISHED = 0x10;

    struct Rectangle {
        int32_t left, top, right, bottom;
    };
    struct Screen {
        std::string name;
        // Layer names; an action's number is its layer's index.
        std::vector<std::string> layers;
        // The clickable rectangle of each layer.
        std::vector<Rectangle> areas;
    };

    explicit SceneActions(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void addScreen(Screen screen) { screens_.push_back(std::move(screen)); }
    // "Can't select screen [%s]: screen with specified name NOT exist".
    [[nodiscard]] bool selectScreen(const std::string& name);
    // Null while no screen is selected.
    const Screen* currentScreen() const;
    // The number of the current screen's action at (x, y) of the action
    // grid (x 0..255, y 0..191), the last layer's first; -1 for none.
    int32_t hitTest(int32_t x, int32_t y) const;

    // The saved record: the selected screen's name, flags and cursor, and
    // -1 for the two values the screens do not keep yet.
    SceneActionsRecord record() const;
    // Takes the flags and cursor and selects the saved screen when there is
    // one of that name (none selected otherwise).
    void restore(const SceneActionsRecord& record);
    [[nodiscard]] int32_t write(DataStream& stream) const { return record().write(stream); }
    // Changes the actions only when the whole record was read.
    [[nodiscard]] int32_t read(DataStream& stream);

    uint32_t flags = 0;
    int32_t cursor = 0;

private:
    std::string name_;
    std::vector<Screen> screens_;
    int32_t current_ = -1;
};

} // namespace kv
