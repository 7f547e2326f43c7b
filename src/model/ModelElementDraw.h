// Stand-in until the model subsystem is built: one element of a model (one
// mesh, one material) as the element passes draw it. It uploads the
// element's world matrix, the material's colours and the light's constants,
// sets the fixed pipeline's transforms and lights, and draws its mesh
// through the per-draw commit, twice for a two-sided material. It lives
// for one draw of its model.
#pragma once

#include "model/ElementLightListDrawer.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace kv {

class ElementPassTarget;
class KvMeshStream;
class RenderCore;
struct ElementLight;
struct RenderCamera;

class ModelElementDraw final : public ElementLightListDrawer {
public:
    // The fixed pipeline lights at most this many lights of an element.
    static constexpr int32_t MAX_FIXED_LIGHTS = 8;
    // The stored drawing kind of a material drawn from both sides.
    static constexpr int32_t DRAW_KIND_TWO_SIDED = 2;

    ModelElementDraw(RenderCore& render, ElementPassTarget& target, const RenderCamera& camera,
        const platform::GfxMatrix& world, const KvMeshStream& mesh, const std::vector<const ElementLight*>& lights);

    bool setupFixedPipeline(const Material& material, int32_t lightSelector, bool lightingOff) override;
    void setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel, int32_t light,
        int32_t ordinal, int32_t subPass) override;
    void drawLod(const Material& material, bool singlePass) override;
    bool worldMatrix(platform::GfxMatrix& out) const override
    {
        out = world_;
        return true;
    }
    int32_t bonesPerVertex() const override { return 0; }

    // Draws made so far.
    int32_t drawCount() const { return drawCount_; }

private:
    const std::vector<const ElementLight*>& lightList() const override { return lights_; }
    void drawOnce();

    RenderCore& render_;
    ElementPassTarget& target_;
    const RenderCamera& camera_;
    platform::GfxMatrix world_;
    platform::GfxMatrix worldInverse_;
    const KvMeshStream& mesh_;
    const std::vector<const ElementLight*>& lights_;
    int32_t drawCount_ = 0;
};

} // namespace kv
