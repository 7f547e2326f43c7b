// Follows the newest record of the engine's log: the on-screen console
// shows what came after its read position.
#pragma once

#include <cstdint>

namespace kv {

class ScreenLogView {
public:
    // Passes over every record logged so far.
    void skipToEnd();
    int32_t position() const { return position_; }

private:
    int32_t position_ = 0;
};

} // namespace kv
