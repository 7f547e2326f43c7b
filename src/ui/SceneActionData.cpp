/*
 * Keeps a scene's screens in a name-sorted vector and moves them to and from the compiled form.
 * Additions pass through insertScreen, which finds the place and rejects repeats, while read
 * appends in stream order and checks that order itself. Loading runs from create through
 * loadSceneActionData to read, which leaves each screen's bytes to ActionScreen::read. Adding or
 * clearing screens can invalidate references and indexes obtained earlier.
 */
#include "ui/SceneActionData.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "ui/ScreenActionStream.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kv {
namespace {

NamePosition screenPosition(const std::vector<ActionScreen>& screens, const char* key)
{
    return findNamePosition(screens.size(), key, [&screens](size_t i) { return screens[i].name; });
}

} // namespace

int32_t KvSceneActionData::create(DataStream& stream, std::unique_ptr<KvSceneActionData>& out)
{
    return loadSceneActionData(stream, out);
}

int32_t KvSceneActionData::findScreen(const char* text) const
{
    if (!text || text[0] == '\0')
        return -1;
    // Passing the text through an ActionScreen cuts it the way addScreen does, so an overlong name
    // still finds its screen.
    const ActionScreen wanted(text);
    const NamePosition position = screenPosition(screens_, wanted.name);
    return position.found ? static_cast<int32_t>(position.index) : -1;
}

int32_t KvSceneActionData::addScreen(const char* text)
{
    ActionScreen screen(text);
    const int32_t index = insertScreen(std::move(screen));
    // insertScreen takes the screen only when it succeeds, so a refused one is still held here and
    // is emptied.
    if (index < 0)
        screen.clear();
    return index;
}

int32_t KvSceneActionData::insertScreen(ActionScreen&& screen)
{
    if (screen.name[0] == '\0') {
        logger().error("Can't add a screen without a name to screen actions data");
        return -1;
    }
    const NamePosition position = screenPosition(screens_, screen.name);
    if (position.found) {
        logger().error("Can't add screen [%s] to screen actions data: the name is used", screen.name);
        return -1;
    }
    const auto at = screens_.begin() + static_cast<std::ptrdiff_t>(position.index);
    screens_.insert(at, std::move(screen));
    return static_cast<int32_t>(position.index);
}

int32_t KvSceneActionData::write(DataStream& stream) const
{
    int32_t total = 0;
    const auto count = static_cast<int32_t>(screens_.size());
    if (!addStoredResult(total, writeStoredBytes(stream, &count, sizeof(count))))
        return total;
    for (const ActionScreen& screen : screens_) {
        if (!addStoredResult(total, screen.write(stream)))
            return total;
    }
    return total;
}

int32_t KvSceneActionData::read(DataStream& stream)
{
    clear();
    int32_t total = 0;
    int32_t count = 0;
    if (!addStoredResult(total, readStoredBytes(stream, &count, sizeof(count), "the screen count")))
        return total;
    const int64_t left = std::max<int64_t>(int64_t{stream.size()} - stream.tell(), 0);
    // An empty screen takes 6 bytes, so with 100 bytes left a count of 16 (96 bytes) passes and 17
    // (102 bytes) is refused. This also bounds the reserve below.
    if (count < 0 || int64_t{count} * ActionScreen::MIN_STORED_BYTES > left) {
        logger().error("Screen actions data claims %i screens, but %lli bytes are left", count,
                       static_cast<long long>(left));
        return -1;
    }
    screens_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The screen is read in place, so one that fails is already in the vector; the failure
        // path therefore clears them all.
        ActionScreen& screen = screens_.emplace_back();
        int32_t result = screen.read(stream);
        // Equal names fail as well. Setting the result to -1 sends this case through the same exit
        // as a stream error.
        if (result >= 0 && i > 0 && std::strcmp(screens_[static_cast<size_t>(i) - 1].name, screen.name) >= 0) {
            logger().error("Screen actions data: screen [%s] is out of name order", screen.name);
            result = -1;
        }
        if (!addStoredResult(total, result)) {
            clear();
            return total;
        }
    }
    return total;
}

int32_t loadSceneActionData(DataStream& stream, std::unique_ptr<KvSceneActionData>& out)
{
    // Emptied first and filled only after a full read, so a failure can't leave the caller with
    // old or partial data.
    out.reset();
    auto data = std::make_unique<KvSceneActionData>();
    const int32_t result = data->read(stream);
    if (result < 0)
        return result;
    out = std::move(data);
    return result;
}

} // namespace kv
