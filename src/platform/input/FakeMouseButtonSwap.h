// The button swap as a test sets it, counting how often it was asked.
#pragma once

#include "platform/input/MouseButtonSwap.h"

#include <cstdint>

namespace kv::platform {

class FakeMouseButtonSwap final : public MouseButtonSwap {
public:
    bool swapped() const override
    {
        ++asked;
        return answer;
    }

    bool answer = false;
    mutable int32_t asked = 0;
};

} // namespace kv::platform
