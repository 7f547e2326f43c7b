// What the element passes ask of the model element they draw: its own
// constants, its transforms and fixed-function lights, the draw of its
// current level of detail, the bones of its mesh and the lights that reach
// it. The model code implements it; the passes call back into it.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace kv {

class Material;
class ShaderProgram;

// Light flag bits the passes read.
inline constexpr uint32_t ELEMENT_LIGHT_ATTENUATION = 1u << 8;
inline constexpr uint32_t ELEMENT_LIGHT_ATTENUATION_MAP = 1u << 9;
inline constexpr uint32_t ELEMENT_LIGHT_MASK = 1u << 10;
// Drawn by model drawing in three sub-passes.
inline constexpr uint32_t ELEMENT_LIGHT_THREE_PASSES = 1u << 11;
// A point light; a directional one without it.
inline constexpr uint32_t ELEMENT_LIGHT_POINT = 1u << 15;

class ElementDrawer {
public:
    // The world, view and projection transforms; then, with a light
    // selector of 0 or more, the element's lights (none with `lightingOff`)
    // and the material's fixed-function pass state. False with a negative
    // selector.
    virtual bool setupFixedPipeline(const Material& material, int32_t lightSelector, bool lightingOff) = 0;
    // The element's world and bone matrices, the material's colours and the
    // light's constants into the two programs' bindings.
    virtual void setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel,
        int32_t light, int32_t ordinal, int32_t subPass) = 0;
    // The meshes of the current level of detail through the per-draw commit;
    // without `singlePass` a two-sided material draws twice.
    virtual void drawLod(const Material& material, bool singlePass) = 0;

    // The model's placement as a world matrix; false when it has none.
    virtual bool worldMatrix(platform::GfxMatrix& out) const = 0;
    // Bones per vertex of the mesh drawn.
    virtual int32_t bonesPerVertex() const = 0;
    // The lights of the model's light list: their flag words, whether one is
    // a point light, and whether it has an attenuation map for this element.
    virtual int32_t lightCount() const = 0;
    virtual uint32_t lightFlags(int32_t light) const = 0;
    virtual bool lightIsPoint(int32_t light) const = 0;
    virtual bool lightHasAttenuationMap(int32_t light) const = 0;

protected:
    ~ElementDrawer() = default;
};

} // namespace kv
