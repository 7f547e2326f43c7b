// Whether the desktop swaps the primary and secondary mouse buttons (a
// left-handed setting). The 2D layer asks on every button so that a change
// of the setting counts at once: with the buttons swapped, the engine's
// second button is the primary one.
#pragma once

#include <memory>

namespace kv::platform {

class MouseButtonSwap {
public:
    virtual ~MouseButtonSwap() = default;
    virtual bool swapped() const = 0;
};

// The desktop's answer.
std::unique_ptr<MouseButtonSwap> openMouseButtonSwap();

} // namespace kv::platform
