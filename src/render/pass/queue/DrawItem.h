// One item of a draw list: the context that draws it, then five words of the
// context's own (which mesh, which pass, ...).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

class ObjectContext;

struct DrawItem {
    static constexpr size_t WORD_COUNT = 5;

    ObjectContext* context = nullptr;
    std::array<int32_t, WORD_COUNT> words{};
};

} // namespace kv
