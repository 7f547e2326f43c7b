/*
 * Draws one mesh with one material for the element passes, on the fixed pipeline or with shaders.
 * The constructor works out the inverse world matrix that the shader constants need. A pass then
 * calls setupFixedPipeline or setupShaderConstants to load matrices, lights and colours, and
 * drawLod after it, since drawOnce only selects the vertices, commits and draws with whatever
 * state is set by then.
 */
#include "model/ModelElementDraw.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/GfxResult.h"
#include "render/pass/RenderCameraMatrices.h"
#include "render/frame/RenderCore.h"
#include "render/pass/RenderScene.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/resource/material/Material.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"

#include <cstring>

namespace kv {

using namespace platform;

namespace {

// A point through a row-vector matrix.
std::array<float, 3> transformPoint(const GfxMatrix& m, float x, float y, float z)
{
    // The translation sits in elements 12 to 14, and w is taken as 1 with no divide, so only
    // affine matrices fit: an identity with m[12] = 5 moves (1, 2, 3) to (6, 2, 3).
    return {x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12], x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13],
        x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]};
}

} // namespace

// The world matrix is copied, but the camera, mesh and light list are kept by reference and must
// outlive this object.
ModelElementDraw::ModelElementDraw(RenderCore& render, ElementPassTarget& target, const RenderCamera& camera,
    const GfxMatrix& world, const KvMeshStream& mesh, const std::vector<const ElementLight*>& lights)
    : render_(render), target_(target), camera_(camera), world_(world), mesh_(mesh), lights_(lights)
{
    float determinant = 0.0f;
    // A world matrix without an inverse, such as one with a zero scale, falls back to identity, so
    // the object-space eye is then simply the world-space eye.
    if (!gfxMatrixInverse(&worldInverse_, &determinant, world_))
        worldInverse_ = GfxMatrix::identity();
}

bool ModelElementDraw::setupFixedPipeline(const Material& material, int32_t lightSelector, bool lightingOff)
{
    DeviceStateCache& cache = render_.stateCache();
    cache.setTransform(CT_WORLD, world_);
    cache.setTransform(CT_VIEW, toGfxMatrix(camera_.view));
    cache.setTransform(CT_PROJECTION, toGfxMatrix(camera_.projection));
    // Without a lit draw the lights stay as they are; the material's own
    // pass state is applied all the same.
    if (lightSelector >= 0) {
        int32_t enabled = 0;
        if (!lights_.empty() && !lightingOff) {
            cache.setRenderState(CRS_LIGHTING, 1);
            cache.setRenderState(CRS_SPECULARENABLE, 0);
            for (const ElementLight* light : lights_) {
                if (enabled == MAX_FIXED_LIGHTS)
                    break;
                // A light that may not light the material takes no slot.
                if (light && light->setFixedFunctionLight(cache, material, enabled))
                    ++enabled;
            }
        } else {
            cache.setRenderState(CRS_LIGHTING, 0);
            cache.setRenderState(CRS_SPECULARENABLE, 0);
            GfxMaterial plain;
            plain.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
            plain.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
            cache.setMaterial(plain);
        }
        // Slots not filled above are switched off so that lights of an earlier draw don't linger:
        // with three lights accepted, slots 3 to 7 go off, and with lighting off all eight do.
        for (int32_t index = enabled; index < MAX_FIXED_LIGHTS; ++index)
            cache.enableLight(index, false);
    }
    material.applyShaderConstants(target_, nullptr, nullptr, true);
    return true;
}

void ModelElementDraw::setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel,
    int32_t light, int32_t, int32_t subPass)
{
    const GfxMatrix view = toGfxMatrix(camera_.view);
    const GfxMatrix projection = toGfxMatrix(camera_.projection);
    if (vertex) {
        // Vectors are rows, so the product runs world, view, projection from left to right.
        if (VertexData* place = vertex->binding(SV_WORLD_VIEW_PROJECTION))
            place->setMatrix(gfxMultiply(gfxMultiply(world_, view), projection), MATRIX_PLAIN);
        if (VertexData* world = vertex->binding(SV_WORLD))
            world->setMatrix(world_, MATRIX_PLAIN);
        // The eye is the inverse view's fourth row.
        const Matrix4& eye = camera_.viewInverse;
        const std::array<float, 3> eyeInObject = transformPoint(worldInverse_, eye.m[3][0], eye.m[3][1], eye.m[3][2]);
        if (VertexData* binding = vertex->binding(SV_OBJECT_SPACE_EYE_POS))
            binding->setVector3(eyeInObject.data());
    }
    setMaterialColours(target_, material, light, worldInverse_, vertex, pixel, subPass);
}

void ModelElementDraw::drawLod(const Material& material, bool singlePass)
{
    // Two-sided materials draw twice with opposite culling, and the block is left at
    // counter-clockwise. In the other cases the cull mode already set applies.
    if (!singlePass && material.info.drawKind == DRAW_KIND_TWO_SIDED) {
        ShaderStateBlock& block = render_.shaders().stateBlock();
        block.setCull(CULL_MODE_CLOCKWISE);
        drawOnce();
        block.setCull(CULL_MODE_COUNTER_CLOCKWISE);
    }
    drawOnce();
}

void ModelElementDraw::drawOnce()
{
    DeviceStateCache& cache = render_.stateCache();
    GfxDevice* device = cache.device();
    if (!device || !mesh_.vertexBuffer().select(cache))
        return;
    // Committed for each draw, not once per drawLod, because the cull mode changes between the two
    // draws.
    render_.commitForDraw(false);
    // The vertices are not indexed, so three make a triangle: 36 give 12. Only a successful draw
    // is counted.
    if (gfxSucceeded(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, mesh_.count() / 3)))
        ++drawCount_;
}

} // namespace kv
