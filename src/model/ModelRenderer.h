// What every model render context draws through while the game's renderer
// lives: the element passes' target of the frame being drawn (its clocks
// current) and the camera's depth-of-field values.
#pragma once

#include "render/pass/element/ElementPasses.h"

namespace kv {

class ElementPassTarget;

class ModelRenderer {
public:
    virtual ElementPassTarget& passTarget() = 0;
    // Near, focus and far distances the depth pass writes against.
    virtual DepthOfField depthOfField() const = 0;

protected:
    ~ModelRenderer() = default;
};

} // namespace kv
