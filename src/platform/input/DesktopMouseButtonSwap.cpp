#include "platform/input/MouseButtonSwap.h"

namespace kv::platform {
namespace {

// X11 (the pointer mapping) and Wayland compositors (libinput's left-handed
// option) swap the buttons before events reach a program: the buttons the
// window sees are already the player's, and swapping them again would undo
// the setting.
class DesktopMouseButtonSwap final : public MouseButtonSwap {
public:
    bool swapped() const override { return false; }
};

} // namespace

std::unique_ptr<MouseButtonSwap> openMouseButtonSwap()
{
    return std::make_unique<DesktopMouseButtonSwap>();
}

} // namespace kv::platform
