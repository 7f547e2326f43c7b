// One of a scene's lists of objects (models, sprites, lights, particles, the
// sounds of a channel, dialogs): links, not pointers, so an object that went
// away is passed over instead of reached through a stale pointer, with the
// schedule that gives its objects their phase flags. Removing an entry moves
// the last one into its place: list order is not kept.
#pragma once

#include "core/object/GameObjectLink.h"
#include "scene/UpdateSchedule.h"

#include <cstdint>
#include <vector>

namespace kv {

class CurrentTime;

// The update operation a list hands on to its objects.
enum class SceneOperation : int32_t { Simulate = 0, Update = 1, RenderUpdate = 2, FrameUpdate = 3 };

class SceneObjectList {
public:
    int32_t size() const { return static_cast<int32_t>(links_.size()); }
    bool empty() const { return links_.empty(); }
    // The link at a position; 0 outside the list.
    GameObjectLink at(int32_t position) const;
    // The first position holding the link (its index; the top bits are not
    // compared), or -1.
    int32_t find(GameObjectLink link) const;
    void append(GameObjectLink link);
    // Appends unless the list already holds the link: an object made again
    // from a saved game finds its entry in its scene's saved list.
    void appendOnce(GameObjectLink link);
    // The last entry takes the removed one's place; a position outside the
    // list removes nothing.
    void removeAt(int32_t position);
    void clear() { links_.clear(); }
    // The entries themselves, for the scene's saved record.
    std::vector<GameObjectLink>& links() { return links_; }
    const std::vector<GameObjectLink>& links() const { return links_; }

    UpdateSchedule schedule;

    // Hands `operation` to every object of the list with its phase flags,
    // from position 0 while the position is below the count, read again on
    // every pass: an object appended behind the current position during the
    // pass is reached in it. Empty links are passed over silently, dead ones
    // after the repository's message. Only objects that follow a parent
    // when `attached`, only free ones otherwise: the caller calls twice so
    // that followers see their parents already updated. False when any
    // object answered false; every object is reached all the same.
    bool forward(const CurrentTime& time, bool attached, SceneOperation operation, bool forceDue);

private:
    std::vector<GameObjectLink> links_;
};

} // namespace kv
