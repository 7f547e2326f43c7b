// The key of a kept result: the bits of the inputs it was worked out from.
// Bits, not values: 0 and -0 differ and a NaN matches itself, so a result
// kept under a key is always what working it out afresh from inputs with
// those bits gives. The inputs are plain objects without padding.
#pragma once

#include <cstring>
#include <tuple>
#include <type_traits>

namespace kv {

template <typename... Inputs>
class BitKey {
public:
    static_assert((std::is_trivially_copyable_v<Inputs> && ...));

    // True when the inputs have the bits held; otherwise their bits are held
    // from now on (the caller works the result out again) and false.
    bool holdsOrTakes(const Inputs&... inputs)
    {
        if (held_ && sameAll(inputs..., std::index_sequence_for<Inputs...> {}))
            return true;
        held_ = true;
        inputs_ = std::tuple<Inputs...>(inputs...);
        return false;
    }

private:
    template <size_t... I>
    bool sameAll(const Inputs&... inputs, std::index_sequence<I...>) const
    {
        return (same(std::get<I>(inputs_), inputs) && ...);
    }
    template <typename T>
    static bool same(const T& held, const T& given)
    {
        return std::memcmp(&held, &given, sizeof(T)) == 0;
    }

    std::tuple<Inputs...> inputs_ {};
    bool held_ = false;
};

} // namespace kv
