// An element drawer whose lights are a list of the scene's light records:
// the passes ask for their count, flags, kind and attenuation map by
// position, and the material's colours go to the pixel program with the
// light's constants. The model element drawers derive from it and give the
// list.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "render/pass/element/ElementDrawer.h"

#include <cstdint>
#include <vector>

namespace kv {

class Material;
class MaterialPassTarget;
class ShaderProgram;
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
    // The material's ambient (with the fill colour the lights that only
    // fill gave it; the ambient alpha stays), environment, main and global
    // colours, its falloff (both programs) and its scalar as (v, v/2, 0);
    // then light `light`'s constants, or without it (or when it may
    // not light the material) the material's diffuse and specular; then the
    // material's own constants.
    void setMaterialColours(MaterialPassTarget& target, const Material& material, int32_t light,
        const platform::GfxMatrix& worldInverse, ShaderProgram* vertex, ShaderProgram* pixel, int32_t subPass) const;
};

} // namespace kv
