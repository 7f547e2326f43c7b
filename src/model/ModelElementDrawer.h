// A model element as the element passes draw it: the world placement of its
// current level (its model's, or none for an instancing group, whose
// geometry is already in the world), the fixed pipeline's transforms and
// lights, the shader constants of the element and its bones, and the
// geometry of the level (cloth, skinned copy, mesh or instancing group)
// with the cull mode of each geometry pass. It lives for one draw of one
// part, with the lights that part's count marked used.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/ElementLightListDrawer.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace kv {

class ElementPassTarget;
class ElementPlacement;
class KvMesh;
class ModelElement;
class ModelElementLod;
class ModelElementOwner;
struct ElementLight;
struct FrameView;

class ModelElementDrawer final : public ElementLightListDrawer {
public:
    // The fixed pipeline's light slots.
    static constexpr int32_t FIXED_LIGHT_SLOTS = 8;

    ModelElementDrawer(ModelElement& element, ModelElementOwner& owner, ElementPassTarget& target,
        const FrameView& view, int32_t group);

    bool setupFixedPipeline(const Material& material, int32_t lightSelector, bool lightingOff) override;
    void setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel, int32_t light,
        int32_t ordinal, int32_t subPass) override;
    void drawLod(const Material& material, bool singlePass) override;
    bool worldMatrix(platform::GfxMatrix& out) const override;
    int32_t bonesPerVertex() const override;

    // What the element's placement cache answers for the world placement of
    // the level; null when the level has no mesh. It holds for the drawer's life: a drawer
    // lives for one draw, and no other drawer of the element draws meanwhile.
    const ElementPlacement* placed() const;
    // Whether the element is drawn mirrored by its placement: not statically
    // instanced and a placement with a positive determinant.
    bool rightHanded() const;

    // The lights the part's count marked used, in link order.
    std::vector<const ElementLight*> lights;
    // The part index, or -1 - s for every part of vertex stream s.
    int32_t partSelector = 0;
    // Set when some geometry draw failed.
    bool drawFailed = false;

private:
    const std::vector<const ElementLight*>& lightList() const override { return lights; }
    bool findPlacement(PoseMatrix& out) const;
    // The mBones palette of the level into the vertex program.
    void setBones(ShaderProgram& vertex);
    // One geometry draw of the level; false when it fails.
    bool drawGeometry();

    ModelElement& element_;
    ModelElementOwner& owner_;
    ElementPassTarget& target_;
    const FrameView& view_;
    int32_t group_;
    // The placement worked out at its first use: the element does not move
    // while one part draws, and every pass of the draw asks for it.
    mutable const ElementPlacement* placed_ = nullptr;
    mutable bool placeAsked_ = false;
};

} // namespace kv
