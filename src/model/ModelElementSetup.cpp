// A model element's device set-up for one pass: its world placement, the
// fixed pipeline's transforms and lights, and the shader constants of the
// element, its material and its bones.
#include "model/ModelElementDrawer.h"

#include "core/log/Logger.h"
#include "model/ModelElement.h"
#include "model/ModelElementOwner.h"
#include "model/ModelSettings.h"
#include "model/data/KvMesh.h"
#include "platform/gfx/GfxMath.h"
#include "render/device/DeviceMatrix.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/FrameView.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"

#include <algorithm>

namespace kv {

using namespace platform;

namespace {

// The setters below are inlined at each call: the variable is then a
// constant, its range check falls away, and a binding the program lacks costs
// a load and a test instead of a call.
[[gnu::always_inline]] inline void setMatrix(ShaderProgram& program, int32_t variable, const GfxMatrix& matrix)
{
    if (VertexData* binding = program.binding(variable))
        binding->setMatrix(matrix, MATRIX_PLAIN);
}

[[gnu::always_inline]] inline void setFromGlobals(ShaderProgram& program, int32_t variable, int32_t source)
{
    if (VertexData* binding = program.binding(variable))
        binding->setFromGlobals(source);
}

[[gnu::always_inline]] inline void setClock(const ShaderGlobals& globals, ShaderProgram* program)
{
    if (VertexData* clock = program ? program->binding(SV_TIME) : nullptr)
        clock->setValues(globals.time, globals.timeSquared, globals.inverseTime, 0.0f);
}

} // namespace

ModelElementDrawer::ModelElementDrawer(ModelElement& element, ModelElementOwner& owner, ElementPassTarget& target,
    const FrameView& view, int32_t group)
    : element_(element), owner_(owner), target_(target), view_(view), group_(group)
{
}

const ElementPlacement* ModelElementDrawer::placed() const
{
    if (!placeAsked_) {
        placeAsked_ = true;
        PoseMatrix placement;
        if (findPlacement(placement))
            placed_ = &element_.placements.of(placement);
    }
    return placed_;
}

bool ModelElementDrawer::findPlacement(PoseMatrix& out) const
{
    // A group's and a cloth's geometry already stand in the world.
    if (group_ >= 0 || element_.currentSlot().cloth) {
        out = PoseMatrix::identity();
        return true;
    }
    const KvMesh* mesh = element_.lodMesh(element_.currentLod);
    if (!mesh)
        return false;
    // Bone matrices that carry the model's placement put the skin in the
    // world already: placing it again would move it by the model's pose a
    // second time. Bones that skin nothing (places to hang things from)
    // leave a rigid level placed by its model.
    if (mesh->skinsVertices() && element_.currentSlot().matricesInWorld) {
        out = PoseMatrix::identity();
        return true;
    }
    owner_.memberWorldMatrix(mesh->placement, out);
    return true;
}

bool ModelElementDrawer::rightHanded() const
{
    if (group_ >= 0 || (element_.flags & ModelElement::FLAG_INSTANCED) != 0)
        return false;
    const ElementPlacement* world = placed();
    return world && world->positiveDeterminant();
}

bool ModelElementDrawer::worldMatrix(GfxMatrix& out) const
{
    const ElementPlacement* world = placed();
    if (!world)
        return false;
    out = world->world();
    return true;
}

int32_t ModelElementDrawer::bonesPerVertex() const
{
    // A skinned copy was skinned on the CPU; a mesh without skinning bones
    // has none.
    const ModelElementLod& slot = element_.currentSlot();
    const KvMesh* mesh = element_.lodMesh(element_.currentLod);
    if (!mesh || !mesh->skinsVertices() || slot.instance || group_ >= 0)
        return 0;
    return slot.largestBoneCount;
}

bool ModelElementDrawer::setupFixedPipeline(const Material& material, int32_t lightSelector, bool lightingOff)
{
    const ElementPlacement* placement = placed();
    if (!placement)
        return false;
    DeviceStateCache& cache = target_.stateCache();
    cache.setTransform(CT_WORLD, placement->world());
    cache.setTransform(CT_VIEW, toGfxMatrix(view_.camera.view));
    cache.setTransform(CT_PROJECTION, toGfxMatrix(view_.camera.projection));
    if (lightSelector >= 0) {
        int32_t enabled = 0;
        cache.setRenderState(CRS_SPECULARENABLE, 0);
        if (lights.empty() || lightingOff) {
            cache.setRenderState(CRS_LIGHTING, 0);
            GfxMaterial plain;
            plain.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
            plain.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
            cache.setMaterial(plain);
        } else {
            cache.setRenderState(CRS_LIGHTING, 1);
            const int32_t limit = std::clamp(modelSettings().maxFfpModelLights, 0, FIXED_LIGHT_SLOTS);
            for (const ElementLight* light : lights) {
                if (enabled >= limit)
                    break;
                // A light that may not light the material takes no slot.
                if (light && light->setFixedFunctionLight(cache, material, enabled))
                    ++enabled;
            }
        }
        for (int32_t slot = enabled; slot < FIXED_LIGHT_SLOTS; ++slot)
            cache.enableLight(slot, false);
    }
    material.applyShaderConstants(target_, nullptr, nullptr, true);
    return true;
}

void ModelElementDrawer::setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel,
    int32_t light, int32_t, int32_t subPass)
{
    const ElementPlacement* placement = placed();
    if (!placement)
        return;
    const GfxMatrix& world = placement->world();
    const GfxMatrix& worldInverse = placement->worldInverse();
    const ShaderGlobals& globals = target_.shaders().globals();
    if (vertex) {
        // Multiplied at every draw rather than kept with the element: a frame
        // of many models waits on memory for their records, and a kept pair
        // with the three factors it came from is five more cache lines to
        // read for each of them, where the products cost no trip.
        const GfxMatrix worldView = platform::gfxMultiply(world, toGfxMatrix(view_.camera.view));
        const GfxMatrix worldViewProjection = platform::gfxMultiply(worldView, toGfxMatrix(view_.camera.projection));
        setMatrix(*vertex, SV_WORLD, world);
        setMatrix(*vertex, SV_WORLD_VIEW_PROJECTION, worldViewProjection);
        setMatrix(*vertex, SV_WORLD_VIEW, worldView);
        setFromGlobals(*vertex, SV_VIEW_PROJECTION, GLOBAL_VIEW_PROJECTION);
        setFromGlobals(*vertex, SV_VIEW_INVERSE, GLOBAL_VIEW_INVERSE);
        if (VertexData* binding = vertex->binding(SV_OBJECT_SPACE_EYE_POS)) {
            // The eye is the inverse view's fourth row, carried into the
            // element's own space.
            const Matrix4& eye = view_.camera.viewInverse;
            const float x = eye.m[3][0];
            const float y = eye.m[3][1];
            const float z = eye.m[3][2];
            const GfxMatrix& m = worldInverse;
            const std::array<float, 3> eyeInObject {x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12],
                x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13], x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]};
            binding->setVector3(eyeInObject.data());
        }
        setBones(*vertex);
    }
    setClock(globals, vertex);
    setClock(globals, pixel);
    setMaterialColours(target_, material, light, worldInverse, vertex, pixel, subPass);
}

void ModelElementDrawer::setBones(ShaderProgram& vertex)
{
    // Most programs read no bones: the level is not looked at for them.
    VertexData* palette = vertex.binding(SV_BONES);
    if (!palette)
        return;
    ModelElementLod& slot = element_.currentSlot();
    const KvMesh* mesh = element_.lodMesh(element_.currentLod);
    if (!mesh || slot.instance)
        return;
    const size_t count = std::min(mesh->bones.size(), slot.boneMatrices.size());
    for (size_t bone = 0; bone < count; ++bone) {
        const int32_t index = static_cast<int32_t>(mesh->bones[bone].paletteSlot) - 1;
        if (index < 0)
            continue;
        // The stored slot is outside input: one beyond the program's array
        // is left out rather than written past it.
        if (index >= palette->elements()) {
            if (!slot.paletteOverflowReported) {
                slot.paletteOverflowReported = true;
                logger().error("Model [%s] element [%s]: bone [%s] palette slot %i is beyond the %i bone matrices; "
                               "skipped",
                    owner_.memberName().c_str(), element_.name().c_str(), mesh->bones[bone].name.c_str(), index,
                    palette->elements());
            }
            continue;
        }
        palette->setMatrixAt(toGfxMatrix(slot.boneMatrices[bone].toMatrix4x4()), index);
    }
}

} // namespace kv
