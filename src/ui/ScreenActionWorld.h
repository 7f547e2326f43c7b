// What the availability check of a screen action asks of the running game:
// the current quest's action value of an object and the elements of the
// screen sprite. The game answers it; tools and tests that need no world
// pass none, and every action then counts as available.
#pragma once

#include <cstdint>

namespace kv {

class ScreenActionWorld {
public:
    virtual ~ScreenActionWorld() = default;

    // The current quest's action value of `object`. When the quest holds no
    // state for it yet, one is made with the defaults (action -1) and applied
    // to the scene as a newly set state, and its action value is answered.
    virtual int32_t objectAction(const char* object) = 0;
    // Whether the current scene holds a sprite named `sprite` (the screen's
    // sprite); when not, the game logs "Can't find game sprite with name [%s]".
    virtual bool hasScreenSprite(const char* sprite) = 0;
    // The index of the element `element` of that sprite (looked up lower-cased),
    // or -1.
    virtual int32_t findElement(const char* sprite, const char* element) = 0;
    // Whether the element at `index` of that sprite is shown.
    virtual bool isElementShown(const char* sprite, int32_t index) = 0;
    // 1 when an element of that sprite whose name begins with `prefix` is
    // shown, 0 when some match but none is shown, -1 when none match.
    virtual int32_t isElementVisible(const char* sprite, const char* prefix) = 0;

protected:
    ScreenActionWorld() = default;
    ScreenActionWorld(const ScreenActionWorld&) = default;
    ScreenActionWorld& operator=(const ScreenActionWorld&) = default;
};

} // namespace kv
