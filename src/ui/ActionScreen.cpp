/*
 * Looks up, edits and stores the actions of one screen. Name lookups go through actionPosition, so
 * insertAction puts a new action where the sort order wants it, removeAction closes the gap
 * without reordering, and read refuses a list that isn't ascending. Indexes are positions in that
 * array, so an insert or removal shifts those behind it. write and read handle the fields in the
 * same order and have to be changed together.
 */
#include "ui/ActionScreen.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "ui/ScreenActionStream.h"

#include <algorithm>
#include <cstring>

namespace kv {

// Goes through the array once, keeping the best action so far. If all bits are set, all actions
// are available and the orders are 2, 5, 5, 3, the picks are index 0, then 1, then 2, since an
// equal order isn't skipped; index 3 loses and the result is 2.
int32_t ActionScreen::hitTest(int32_t x, int32_t y, ScreenActionWorld* world) const
{
    // Has to come before the bit is worked out, as a negative x would give a negative shift.
    if (!ScreenAction::onGrid(x, y))
        return -1;
    const int32_t word = ScreenAction::wordIndex(x, y);
    // Column 37, for example, is bit 5 of its word.
    const uint32_t bit = 1u << (x % 32);
    int32_t bestOrder = -1;
    int32_t result = -1;
    for (int32_t i = 0; i < items.count(); ++i) {
        const ScreenAction& candidate = items[i];
        if ((candidate.grid[word] & bit) == 0)
            continue;
        // The availability check is asked only of actions that could win.
        if (bestOrder >= 0 && candidate.order < bestOrder)
            continue;
        if (!candidate.isAvailable(name, world))
            continue;
        bestOrder = candidate.order;
        result = i;
    }
    return result;
}

NamePosition ActionScreen::actionPosition(const char* text) const
{
    const ScreenAction wanted(text);
    return findNamePosition(static_cast<size_t>(items.count()), wanted.name,
                            [this](size_t i) { return items[static_cast<int32_t>(i)].name; });
}

int32_t ActionScreen::findAction(const char* text) const
{
    if (!text || text[0] == '\0')
        return -1;
    const NamePosition position = actionPosition(text);
    return position.found ? static_cast<int32_t>(position.index) : -1;
}

int32_t ActionScreen::insertAction(const ScreenAction& action)
{
    if (action.name[0] == '\0') {
        logger().error("Can't add a screen action without a name to screen [%s]", name);
        return -1;
    }
    const NamePosition position = actionPosition(action.name);
    if (position.found) {
        logger().error("Can't add screen action [%s] to screen [%s]: the name is used", action.name, name);
        return -1;
    }
    const auto index = static_cast<int32_t>(position.index);
    if (!items.insert(index, action)) {
        logger().systemError("Can't add screen action [%s] to screen [%s]: out of memory", action.name, name);
        return -1;
    }
    return index;
}

bool ActionScreen::removeAction(int32_t index)
{
    const int32_t count = items.count();
    if (index < 0 || index >= count)
        return false;
    ScreenAction* const data = items.data();
    // With four actions and index 1, two records move down one place; for the last index the size
    // is 0 and nothing moves. Records are moved as raw bytes, so ScreenAction has to stay a type
    // that allows this.
    std::memmove(static_cast<void*>(data + index), data + index + 1,
                 static_cast<size_t>(count - index - 1) * sizeof(ScreenAction));
    return items.resize(count - 1);
}

int32_t ActionScreen::write(DataStream& stream) const
{
    int32_t total = 0;
    if (!addStoredResult(total, writeStoredName(stream, name)))
        return total;
    const int32_t count = items.count();
    if (!addStoredResult(total, writeStoredBytes(stream, &count, sizeof(count))))
        return total;
    for (const ScreenAction& action : items) {
        if (!addStoredResult(total, action.write(stream)))
            return total;
    }
    return total;
}

int32_t ActionScreen::read(DataStream& stream)
{
    // Dropped first, so the early returns below leave no old actions behind.
    items.release();
    int32_t total = 0;
    int32_t count = 0;
    if (!addStoredResult(total, readStoredName(stream, name, "a screen")) ||
        !addStoredResult(total, readStoredBytes(stream, &count, sizeof(count), "a screen")))
        return total;
    const int64_t left = std::max<int64_t>(int64_t{stream.size()} - stream.tell(), 0);
    // Checked before the array is sized, so a damaged count can't ask for a huge allocation. The
    // product is taken in 64 bits because a large count could overflow 32.
    if (count < 0 || int64_t{count} * ScreenAction::MIN_STORED_BYTES > left) {
        logger().error("Screen [%s] claims %i actions, but %lli bytes are left", name, count,
                       static_cast<long long>(left));
        return -1;
    }
    if (!items.resize(count)) {
        logger().systemError("Can't allocate %i actions of screen [%s]", count, name);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!addStoredResult(total, items[i].read(stream))) {
            items.release();
            return total;
        }
        // An equal name is refused too, which keeps the names unique.
        if (i > 0 && std::strcmp(items[i - 1].name, items[i].name) >= 0) {
            logger().error("Screen [%s]: action [%s] is out of name order", name, items[i].name);
            items.release();
            return -1;
        }
    }
    return total;
}

} // namespace kv
