// An element drawer whose lights are a list of the scene's light records:
// the passes ask for their count, flags, kind and attenuation map by
// position. The model element drawers derive from it and give the list.
#pragma once

#include "render/pass/element/ElementDrawer.h"

#include <cstdint>
#include <vector>

namespace kv {

struct ElementLight;

class ElementLightListDrawer : public ElementDrawer {
public:
    int32_t lightCount() const override { return static_cast<int32_t>(lightList().size()); }
    uint32_t lightFlags(int32_t light) const override;
    bool lightIsPoint(int32_t light) const override;
    bool lightHasAttenuationMap(int32_t light) const override;

protected:
    ~ElementLightListDrawer() = default;
    virtual const std::vector<const ElementLight*>& lightList() const = 0;
    // The record at the position; null outside the list.
    const ElementLight* lightAt(int32_t light) const;
};

} // namespace kv
