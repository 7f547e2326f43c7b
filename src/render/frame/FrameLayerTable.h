// The frame's own 2D items (32 slots, empty until the sky and target code
// fill them), the two-stage smoother and the packed colour the sky code
// writes and the target passes read. Cleared with the device and at release,
// its items going back through the 2D layer.
#pragma once

#include "render/frame/RenderLayer2D.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct FrameLayerTable {
    static constexpr size_t SLOT_COUNT = 32;
    static constexpr uint32_t DEFAULT_COLOUR = 0xFF406080;

    // The names of the 2D items in the slots; empty for none.
    std::array<std::string, SLOT_COUNT> items;
    std::array<float, 2> smoother{1.0f, 0.5f};
    uint32_t colour = DEFAULT_COLOUR;

    // Every item deleted through the layer (none without one); the slots empty.
    void clear(RenderLayer2D* layer)
    {
        for (std::string& item : items) {
            if (!item.empty() && layer)
                layer->deleteByName(item.c_str());
            item.clear();
        }
    }
};

} // namespace kv
