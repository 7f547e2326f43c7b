// The key of a kept result: the bits of the input it was worked out from.
// Bits, not values: 0 and -0 differ and a NaN matches itself, so a result
// kept under a key is always what working it out afresh from an input with
// those bits gives. The input is a plain object without padding.
#pragma once

#include <cstring>
#include <type_traits>

namespace kv {

template <typename Input>
class BitKey {
public:
    static_assert(std::is_trivially_copyable_v<Input>);

    // True when the input has the bits held; otherwise its bits are held
    // from now on (the caller works the result out again) and false.
    bool holdsOrTakes(const Input& input)
    {
        if (held_ && std::memcmp(&input_, &input, sizeof(Input)) == 0)
            return true;
        held_ = true;
        input_ = input;
        return false;
    }

private:
    Input input_ {};
    bool held_ = false;
};

} // namespace kv
