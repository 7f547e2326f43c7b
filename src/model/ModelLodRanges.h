// The squared distances at which a model's elements change their level of
// detail, hide, or draw in one simplified item. A range of 0 or below is not
// set, except the texture-LOD range, which is set from 0 on.
#pragma once

#include <cstdint>

namespace kv {

struct ModelLodRanges {
    float lod1 = 0.0f;
    float lod2 = 0.0f;
    float hide = 0.0f;
    float textureLod = -1.0f;
    // Beyond these (when 0 or more) an element's fill lights only fill, or
    // every light only fills and one ambient pass draws it.
    float fillLight = -1.0f;
    float noLight = -1.0f;
};

// What the distance rule picks for one element.
struct ElementLodChoice {
    int32_t lod = 0;
    bool hiddenByDistance = false;
    bool textureLod = false;
};

// The level of detail at squared distance d2 for an element whose LOD 1 and
// LOD 2 have materials or not; the texture-LOD answer ignores instancing,
// which the element adds.
ElementLodChoice chooseElementLod(const ModelLodRanges& ranges, float d2, bool hasLod1, bool hasLod2);

} // namespace kv
