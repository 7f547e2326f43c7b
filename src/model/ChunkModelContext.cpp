/*
 * Draws one mesh chunk by one of three routes: the material's element passes, the dynamic shader
 * set with a plain texture, or the fixed pipeline. load fills the mesh and then either the
 * material or the texture; prepare queues one item, and draw reaches drawModel, which gets the
 * mesh onto the device through deviceCopy and picks the route. stale_ ties loading to drawing: a
 * load or an invalidate sets it, and a successful upload clears it. The depth and shadow entry
 * points do nothing while it is set, so they depend on an earlier draw having made the device
 * copy.
 */
#include "model/ChunkModelContext.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelElementDraw.h"
#include "model/TargetHeightsDrawer.h"
#include "platform/gfx/GfxResult.h"
#include "render/frame/MeshChunkPreview.h"
#include "render/pass/RenderCamera.h"
#include "render/pass/RenderCameraMatrices.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"
#include "render/pass/RenderScene.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/device/VideoSettings.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPasses.h"
#include "render/pass/element/FixedElementPasses.h"
#include "render/frame/RenderElementTarget.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/pass/queue/RenderItem.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/pass/shadow/SceneShadows.h"
#include "render/device/state/DeviceStateCache.h"

#include <bit>
#include <cstring>

namespace kv {

using namespace platform;

namespace {

constexpr int32_t ADDRESS_WRAP = 1;
// The depth test of opaque geometry (less or equal), after the 2D layer's "always".
constexpr int32_t Z_FUNC_LESS_EQUAL = 6;

} // namespace

// The core is held by reference and the destructor still uses its queue, so it must outlive this
// context.
ChunkModelContext::ChunkModelContext(RenderCore& render) : render_(render) {}

ChunkModelContext::~ChunkModelContext()
{
    // A locked queue keeps the record; it loses its context with this one.
    (void)release();
    texture_.release(false);
    if (mesh_)
        (void)mesh_->releaseBuffer();
}

// A chunk that is not found leaves the former model whole. One that is found but can't be parsed
// has already replaced mesh_ with null, so the context then counts as not loaded.
bool ChunkModelContext::load(const std::string& chunk, const std::string& texture)
{
    MemoryStream data;
    if (!render_.host().loadRenderData(chunk, MESH_EXTENSION, MESH_MASK, data))
        return false;
    mesh_ = MeshChunkPreview::readChunk(data, chunk.c_str());
    if (!mesh_)
        return false;
    chunk_ = chunk;
    // Both looks are dropped before either is chosen, so a reload can't pair the former material
    // with the new mesh.
    texture_.release(false);
    material_.reset();
    stale_ = true;
    // A stored material wins: the texture name is then not used at all and texture_ stays
    // released.
    if (loadMaterial(chunk))
        return true;
    texture_.setup(texture, TextureRef::KIND_2D, ADDRESS_WRAP, ADDRESS_WRAP, 1);
    // A missing texture is logged by the manager; the mesh is drawn untextured.
    (void)texture_.allocate(render_.textures(), 1, 0, 0, true, true);
    return true;
}

// The material is built in a local and moved into material_ at the end, so no draw can meet one
// that is half set up. Failed slots or a refused light set don't stop it; a missing or unreadable
// file does.
bool ChunkModelContext::loadMaterial(const std::string& name)
{
    MemoryStream data;
    if (!render_.host().loadRenderData(name, MATERIAL_EXTENSION, MESH_MASK, data))
        return false;
    MaterialInfo info;
    if (info.read(data) < 0)
        return logger().error("Model [%s]: its material can't be read", name.c_str());
    auto material = std::make_unique<Material>();
    const MaterialVideo video = MaterialVideo::of(render_.video().device().currentSettings());
    material->setup(info, video);
    if (readScriptWave(material->waves, name, "", name))
        logger().info("Model [%s]: %i material waves from the script variables", name.c_str(), material->waves.count);
    // The model's light set, when it has one already.
    if (lightSet_)
        (void)material->applyLightset(*lightSet_);
    // Failed slots are logged; the material draws with what it has.
    if (material->hasFlag(Material::FLAG_VISIBLE))
        (void)material->allocate(render_.textures(), video);
    material_ = std::move(material);
    return true;
}

void ChunkModelContext::applyLightset(const LightSet& lights)
{
    if (lightSet_ && *lightSet_ == lights)
        return;
    lightSet_ = lights;
    // A light group outside the set is logged; the material keeps its colours.
    if (material_)
        (void)material_->applyLightset(lights);
}

bool ChunkModelContext::create(const std::string& name)
{
    // An existing registration counts as success and keeps its first name; the name given now is
    // ignored.
    if (renderObject())
        return true;
    return RenderObject::create(render_.queue(), *this, name) != nullptr;
}

bool ChunkModelContext::release()
{
    return RenderObject::release(render_.queue(), renderObject());
}

void ChunkModelContext::prepare(const PoseMatrix&, const FrameView&)
{
    // The stand-in keeps its placement; the view's matrices are read at the draw.
    if (!mesh_ || !shown_ || !renderObject())
        return;
    RenderItem item;
    item.renderObject = renderObject();
    // Every context of this class files under the same list and key, so it is the item's
    // renderObject that tells the models apart.
    render_.queue().list(DRAW_LIST).findOrInsert(DRAW_KEY, item);
}

// Unlike prepare, this does not ask for a render object.
bool ChunkModelContext::needsUpdate()
{
    return mesh_ && shown_;
}

int32_t ChunkModelContext::draw(std::span<const RenderItem>, int32_t start, int32_t step, const FrameView& view)
{
    // A failed draw leaves the view as it is; the next frame tries again.
    (void)drawModel(view);
    // The result is the same after a failed draw: start 4 and step 1 give 5 either way.
    return start + step;
}

// Sets the state shared by all routes, then hands over to drawElement when there is a material,
// else draws the mesh here. With a material, true says only that the element route was taken, as
// drawElement reports nothing back.
bool ChunkModelContext::drawModel(const FrameView& frame)
{
    DeviceStateCache& cache = render_.stateCache();
    GfxDevice* device = cache.device();
    // deviceCopy dereferences mesh_ without a test, so this check has to come first.
    if (!device || !mesh_)
        return false;
    if (!deviceCopy())
        return false;
    ShaderStateBlock& block = render_.shaders().stateBlock();
    block.setBlend(0);
    // With culling off, triangles show from both sides whichever way they wind.
    block.setCull(CULL_MODE_NONE);
    block.setAlphaTest(ALPHA_TEST_OFF);
    block.setFog(FOG_MODE_OFF, 0.0f, 0.0f, {});
    block.setZFunc(Z_FUNC_LESS_EQUAL);
    cache.setRenderState(CRS_ZENABLE, GFX_ZB_TRUE);
    if (material_) {
        drawElement(frame);
        return true;
    }
    // The texture tinted by the vertex colour; the vertex colour alone without one.
    const bool textured = texture_.handler() != nullptr;
    if (textured)
        texture_.bind(render_.textureBinding(), 0, 0, false);
    // Modulate multiplies texel and vertex colour: 0.5 grey with (1, 0.5, 0) gives (0.5, 0.25, 0).
    // Selecting argument 2 passes the vertex colour through and ignores the texture argument.
    cache.setStageState(0, CSS_COLOROP, textured ? GFX_TOP_MODULATE : GFX_TOP_SELECTARG2);
    cache.setStageState(0, CSS_COLORARG1, GFX_TA_TEXTURE);
    cache.setStageState(0, CSS_COLORARG2, GFX_TA_DIFFUSE);
    // Alpha is the vertex colour's with or without a texture, so the texture's alpha has no say on
    // the fixed route.
    cache.setStageState(0, CSS_ALPHAOP, GFX_TOP_SELECTARG2);
    cache.setStageState(0, CSS_ALPHAARG2, GFX_TA_DIFFUSE);
    const GfxMatrix view = toGfxMatrix(frame.camera.view);
    const GfxMatrix projection = toGfxMatrix(frame.camera.projection);
    // Set before it is known whether the dynamic set can be used, because the fixed pipeline takes
    // its matrices from here.
    cache.setTransform(CT_WORLD, world_);
    cache.setTransform(CT_VIEW, view);
    cache.setTransform(CT_PROJECTION, projection);
    // The dynamic set is tried only for a textured model. On the fixed route the programs must be
    // cleared, or those of an earlier draw would run in place of the stage states above.
    if (!textured || !useDynamicSet(view, projection)) {
        render_.shaders().clearPrograms();
        cache.setVertexShader(nullptr);
        cache.setPixelShader(nullptr);
    }
    if (!mesh_->vertexBuffer().select(cache))
        return false;
    // Commit follows the last state change and the buffer selection, so that the draw call sees
    // them all.
    render_.commitForDraw(false);
    // The list has no indices, so three vertices make a triangle: a count of 36 gives 12, and 38
    // also gives 12 with the last two left out.
    return gfxSucceeded(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, mesh_->count() / 3));
}

// Needs a mesh. The buffer is reused only if it is both current and still allocated; otherwise the
// old one is released before the new one is made. A failed allocation leaves stale_ set, so the
// next call tries again.
bool ChunkModelContext::deviceCopy()
{
    if (!stale_ && mesh_->gpuAllocated())
        return true;
    (void)mesh_->releaseBuffer(); // none the first time
    if (!KvMeshStream::allocateGPU(*mesh_, bufferDeviceOf(render_.video().device()), 0))
        return false;
    stale_ = false;
    return true;
}

// The pass's camera is not handed in but read back from the shader globals, so the matrices must
// be there before the call. Unlike drawDepth, this may upload the mesh itself.
bool ChunkModelContext::drawToTarget(float /*centreX*/, float /*centreZ*/, float bottom)
{
    if (!shown_ || !material_ || !mesh_ || !render_.stateCache().device() || !render_.shaders().initialized() ||
        !deviceCopy())
        return false;
    const ShaderGlobals& globals = render_.shaders().globals();
    RenderCamera pass;
    // bit_cast copies the bytes as they lie, with no transposing, and compiles only while both
    // matrix types have the same size.
    pass.view = std::bit_cast<Matrix4>(globals.view);
    pass.viewInverse = std::bit_cast<Matrix4>(globals.viewInverse);
    pass.projection = std::bit_cast<Matrix4>(globals.projection);
    pass.viewProjection = std::bit_cast<Matrix4>(globals.viewProjection);
    RenderElementTarget target(render_, worldTime_, realTime_);
    ModelElementDraw element(render_, target, pass, world_, *mesh_, {});
    TargetHeightsDrawer measured(element, bottom);
    renderElementToTarget(target, *material_, measured);
    return true;
}

// Never uploads: it returns false until another draw has made a current device copy.
bool ChunkModelContext::drawDepth(const FrameView& view)
{
    if (!shown_ || !material_ || !mesh_ || stale_ || !mesh_->gpuAllocated() || !render_.shaders().initialized())
        return false;
    RenderElementTarget target(render_, worldTime_, realTime_);
    ModelElementDraw element(render_, target, view.camera, world_, *mesh_, lights_);
    // The camera keeps its near, focus and far distances in the first view
    // values every frame.
    const ViewValues values = render_.host().viewValues();
    const DepthOfField range{values[0], values[1], values[2], values[3]};
    return renderElementDepth(target, *material_, element, range);
}

void ChunkModelContext::drawElement(const FrameView& view)
{
    // setMaterialColours adds this offset to the ambient colour, so fill left from an earlier draw
    // would otherwise count again.
    material_->ambientOffset = {};
    // Light positions given to the passes index this list, not lights_: from {A, null, B}, with A
    // and B accepted, B is light 1.
    std::vector<const ElementLight*> lit;
    lit.reserve(lights_.size());
    for (const ElementLight* light : lights_)
        if (light && light->lightsGroup(material_->info.lightGroup))
            lit.push_back(light);
    RenderElementTarget target(render_, worldTime_, realTime_);
    ModelElementDraw element(render_, target, view.camera, world_, *mesh_, lit);
    const int32_t type = material_->info.type;
    const VideoSettings& video = render_.video().device().currentSettings();
    if (video.details == 0 || !render_.shaders().initialized()) {
        // The fixed pass runs once, with the first accepted light or -1 for none; a type without a
        // pass draws nothing.
        if (const FixedElementPass pass = fixedElementPassFor(type))
            (void)pass(target, *material_, element, lit.empty() ? -1 : 0);
        return;
    }
    const ElementPass pass = elementPassFor(type, video.water, view.mirror());
    if (!pass)
        return;
    int32_t ordinal = 0;
    // ordinal counts lights, not passes. With two lights, the first asking for three passes, the
    // calls are light 0, ordinal 0, sub-passes 0 to 2, then light 1, ordinal 1, sub-pass 0.
    if (material_->hasFlag(Material::FLAG_MARK_ELEMENT)) {
        for (int32_t light = 0; light < element.lightCount(); ++light) {
            const int32_t subPasses = (element.lightFlags(light) & ELEMENT_LIGHT_THREE_PASSES) != 0 ? 3 : 1;
            for (int32_t subPass = 0; subPass < subPasses; ++subPass)
                (void)pass(target, *material_, element, light, ordinal, subPass);
            ++ordinal;
        }
    }
    // Still 0 when the material lacks the flag or no light was accepted: both get one unlit pass.
    if (ordinal == 0)
        (void)pass(target, *material_, element, -1, -1, 0);
    // The returns above skip this, so a model on the fixed route takes no shadows.
    if (shadows_ && shadowModel_)
        shadows_->drawReceiver(render_, view, *shadowModel_);
}

// shown_ is not tested here, unlike in drawDepth, so hiding the model does not by itself stop this
// pass.
void ChunkModelContext::drawShadowProjection(const FrameView& view, const ShadowCaster& caster)
{
    if (!material_ || !mesh_ || stale_ || !mesh_->gpuAllocated() || !render_.shaders().initialized())
        return;
    RenderElementTarget target(render_, worldTime_, realTime_);
    ModelElementDraw element(render_, target, view.camera, world_, *mesh_, lights_);
    (void)renderElementAmbientTextured(target, *material_, element, caster);
}

// Has the same conditions as drawShadowProjection, and likewise leaves shown_ to the caller.
void ChunkModelContext::drawShadowPass(const FrameView& view, const ShadowCaster& caster)
{
    if (!material_ || !mesh_ || stale_ || !mesh_->gpuAllocated() || !render_.shaders().initialized())
        return;
    RenderElementTarget target(render_, worldTime_, realTime_);
    ModelElementDraw element(render_, target, view.camera, world_, *mesh_, lights_);
    (void)renderElementShadowed(target, *material_, element, caster);
}

bool ChunkModelContext::useDynamicSet(const GfxMatrix& view, const GfxMatrix& projection)
{
    ShaderCore& shaders = render_.shaders();
    if (!shaders.initialized())
        return false;
    MultyShaderDynamic20& set = shaders.dynamic();
    // The set belongs to the shader core and is shared, so options left by another user are wiped
    // before this draw's are chosen.
    set.setup() = {};
    set.setup().ambient = AMBIENT_BASE;
    set.apply(shaders);
    // Reading the current programs back is how a failed apply shows; false then sends drawModel to
    // the fixed pipeline.
    ShaderProgram* vertex = shaders.currentVertexProgram();
    ShaderProgram* pixel = shaders.currentPixelProgram();
    if (!vertex || !pixel)
        return false;
    // The order is world, then view, then projection; matrix products don't commute. This constant
    // and those below are skipped when the program has no binding for them.
    if (VertexData* place = vertex->binding(SV_WORLD_VIEW_PROJECTION))
        place->setMatrix(gfxMultiply(gfxMultiply(world_, view), projection), MATRIX_PLAIN);
    // The whole texture once across the model.
    if (VertexData* tiling = vertex->binding(SV_TT0))
        tiling->setValues(1.0f, 1.0f, 0.0f, 0.0f);
    if (VertexData* ambient = pixel->binding(SV_COLOR_AMBIENT))
        ambient->setValues(1.0f, 1.0f, 1.0f, 1.0f);
    // The program decides which samplers hold the diffuse map, so the texture is bound to each
    // stage it names; negative entries name none.
    if (const VertexData* diffuse = pixel->binding(SV_DIFFUSE_MAP))
        for (const int32_t stage : diffuse->registers())
            if (stage >= 0)
                texture_.bind(render_.textureBinding(), 0, stage, false);
    return true;
}

} // namespace kv
