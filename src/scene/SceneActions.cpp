/*
 * Keeps which screen of a scene is current as an index into the screen list, and finds the
 * clickable rectangle under a grid point on it. The saved record carries the screen's name instead
 * of the index, so restoring looks that name up again.
 */
#include "scene/SceneActions.h"

#include "core/log/Logger.h"

namespace kv {

bool SceneActions::selectScreen(const std::string& name)
{
    for (size_t i = 0; i < screens_.size(); ++i) {
        if (screens_[i].name == name) {
            current_ = static_cast<int32_t>(i);
            return true;
        }
    }
    // The former selection stays when no name matches.
    return logger().error("Can't select screen [%s]: screen with specified name NOT exist", name.c_str());
}

const SceneActions::Screen* SceneActions::currentScreen() const
{
    // The pointer leads into the vector of screens, so adding a screen may invalidate it.
    return current_ >= 0 ? &screens_[static_cast<size_t>(current_)] : nullptr;
}

SceneActionsRecord SceneActions::record() const
{
    SceneActionsRecord saved;
    if (const Screen* screen = currentScreen())
        saved.screen = screen->name;
    saved.flags = flags;
    saved.cursor = cursor;
    return saved;
}

void SceneActions::restore(const SceneActionsRecord& saved)
{
    flags = saved.flags;
    cursor = saved.cursor;
    // Cleared first, so that an unknown saved name cannot leave the former screen selected.
    current_ = -1;
    for (size_t i = 0; i < screens_.size() && !saved.screen.empty(); ++i) {
        if (screens_[i].name == saved.screen) {
            current_ = static_cast<int32_t>(i);
            break;
        }
    }
}

int32_t SceneActions::read(DataStream& stream)
{
    SceneActionsRecord saved;
    const int32_t result = saved.read(stream);
    if (result >= 0)
        restore(saved);
    return result;
}

int32_t SceneActions::hitTest(int32_t x, int32_t y) const
{
    const Screen* screen = currentScreen();
    if (!screen || x < 0 || x > 255 || y < 0 || y > 191)
        return -1;
    // Later layers lie over earlier ones.
    for (size_t i = screen->areas.size(); i-- > 0;) {
        // Right and bottom edges are outside: with left 10 and right 20, x = 10 hits and x = 20
        // misses.
        const Rectangle& r = screen->areas[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace kv
