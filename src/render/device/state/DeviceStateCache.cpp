/*
 * Keeps two copies of the device's state, what callers want (pending) and what was last sent
 * (current), and sends only the differences when commit runs. Setters write the pending side and
 * raise a dirty bit or flag; commit visits what is marked, compares, records the new value as
 * current and calls the device. A reset adopts a device and assumes its starting values, while
 * applyDefaults forgets what is known, fills in the engine's defaults and commits them. Setters
 * send nothing themselves, so a draw needs a commit before it.
 */
#include "render/device/state/DeviceStateCache.h"

#include "core/log/Logger.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/VertexFormats.h"

#include <cstring>

namespace kv {

using namespace platform;

namespace {

// The stages applyDefaults clears of textures and stage states; sampler defaults go to all
// STAGE_COUNT stages instead.
constexpr int32_t FIXED_STAGE_COUNT = 8;

// The dirty bit of a stage or transform slot.
constexpr uint32_t bit(int32_t index) { return uint32_t {1} << index; }
// The counts must stay below 32, not merely reach it: the masks below shift a 32-bit one by the
// full count, and a shift by 32 is undefined.
static_assert(DeviceStateCache::STAGE_COUNT < 32 && CACHED_TRANSFORM_COUNT < 32,
    "a dirty mask holds one bit per stage and per transform slot");
// One bit per stage from bit 0 up; a count of 3 would give binary 1000 - 1 = 111.
constexpr uint32_t ALL_STAGES = (uint32_t {1} << DeviceStateCache::STAGE_COUNT) - 1;
constexpr uint32_t ALL_TRANSFORMS = (uint32_t {1} << CACHED_TRANSFORM_COUNT) - 1;

// Turns a cache slot into the device's transform number. Texture slots run on from CT_TEXTURE0, so
// CT_TEXTURE0 + 2 becomes GFX_TS_TEXTURE0 + 2.
constexpr GfxTransformState transformSlot(int32_t slot)
{
    if (slot == CT_VIEW)
        return GFX_TS_VIEW;
    if (slot == CT_PROJECTION)
        return GFX_TS_PROJECTION;
    if (slot == CT_WORLD)
        return GFX_TS_WORLD;
    return static_cast<GfxTransformState>(GFX_TS_TEXTURE0 + (slot - CT_TEXTURE0));
}

// The device numbers sampler states from 1 and the cache rows from 0; pendingSamplerState makes
// the opposite step.
constexpr GfxSamplerState samplerState(int32_t index) { return static_cast<GfxSamplerState>(index + 1); }

// Bitwise comparison: a transform or light is sent again only when a bit
// changed (the device cannot tell -0 from 0 any better).
template <typename T>
bool sameBits(const T& a, const T& b)
{
    // Comparing bytes also makes a NaN equal to itself, so a matrix holding one is not sent again
    // at every commit as it would be with a float comparison.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The device's answers are not checked: a state it refuses (a stage it does
// not have) is simply not there, and the draw goes on.
void ignore(GfxResult) {}

} // namespace

// Starts without a device: setters may already be called, but commit and applyDefaults return at
// once until reset supplies one.
DeviceStateCache::DeviceStateCache(const DXStreamDeclarations& declarations) : declarations_(declarations)
{
    reset(nullptr, false);
}

// Takes on a device as one in its starting state and sends nothing itself. Forget is the
// counterpart for a device whose state is no longer known.
void DeviceStateCache::reset(GfxDevice* device, bool fixedPipeline)
{
    device_ = device;
    fixedPipeline_ = fixedPipeline;
    // The values the device is taken to hold already. They go to both sides, so no sampler call
    // follows until a setter changes one; the filters here are point, while applyDefaults asks for
    // linear.
    const std::array<StateValue, CACHED_SAMPLER_STATE_COUNT> samplerDefaults {
        GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, 0, GFX_TEXF_POINT, GFX_TEXF_POINT, GFX_TEXF_NONE,
        0, 0, 1};
    samplerPending_.fill(samplerDefaults);
    samplerCurrent_.fill(samplerDefaults);
    samplerDirty_ = 0;

    for (auto& stage : stagePending_)
        stage.fill(0);
    // The copy is made before stage 0 gets its pending values below. Taken afterwards, both rows
    // would be equal and the next commit would find nothing to send for that stage.
    stageCurrent_ = stagePending_;
    stageDirty_ = 0;
    stagePending_[0][CSS_COLOROP] = GFX_TOP_DISABLE;
    stagePending_[0][CSS_ALPHAOP] = GFX_TOP_DISABLE;
    stagePending_[0][CSS_TEXCOORDINDEX] = 0;
    stagePending_[0][CSS_RESULTARG] = GFX_TA_CURRENT;
    stageDirty_ = bit(0);

    // With UNKNOWN on the pending side too, commitRenderStates skips every state that has not been
    // set since, although the dirty flag is up.
    renderPending_.fill(UNKNOWN);
    renderCurrent_.fill(UNKNOWN);
    renderDirty_ = true;
    transformPending_.fill(GfxMatrix::identity());
    transformCurrent_.fill(GfxMatrix::identity());
    transformDirty_ = 0;
    forgetBindings();
    forgetLightsAndMaterial();
}

// Drops the belief about what the device holds. Pending sampler, stage and render states survive
// and are sent again at the next commit; bindings, lights and the material are cleared on both
// sides, so callers must set them anew.
void DeviceStateCache::forget()
{
    // UNKNOWN as the current value makes the comparison in commitSamplers fail for a real pending
    // value, which forces the send.
    for (auto& stage : samplerCurrent_)
        stage.fill(UNKNOWN);
    samplerDirty_ = ALL_STAGES;
    for (auto& stage : stageCurrent_)
        stage.fill(UNKNOWN);
    stageDirty_ = ALL_STAGES;
    renderCurrent_.fill(UNKNOWN);
    renderDirty_ = true;
    transformDirty_ = ALL_TRANSFORMS;
    forgetBindings();
    forgetLightsAndMaterial();
}

// Both sides end up with nothing bound, so the next commit sends only what is bound after this
// call.
void DeviceStateCache::forgetBindings()
{
    vertexShaderPending_ = vertexShaderCurrent_ = nullptr;
    pixelShaderPending_ = pixelShaderCurrent_ = nullptr;
    declarationPending_ = VERTEX_FORMAT_NONE;
    declarationCurrent_ = VERTEX_FORMAT_NONE;
    streamPending_ = streamCurrent_ = nullptr;
    stridePending_ = strideCurrent_ = 0;
    indicesPending_ = indicesCurrent_ = nullptr;
}

void DeviceStateCache::forgetLightsAndMaterial()
{
    // Clearing raw memory also zeroes any padding, which matters because sameBits compares every
    // byte of a light.
    for (GfxLight* lights : {lightPending_.data(), lightCurrent_.data()})
        std::memset(static_cast<void*>(lights), 0, sizeof(GfxLight) * LIGHT_COUNT);
    enablePending_.fill(false);
    enableCurrent_.fill(false);
    materialPending_ = materialCurrent_ = GfxMaterial {};
}

// Brings the device to the engine's defaults. Forgetting comes first so that values equal to the
// old current ones are still sent; the commit at the end sends what was put into the pending
// arrays.
void DeviceStateCache::applyDefaults(bool antialias)
{
    if (!device_)
        return;
    forget();
    for (int32_t slot = 0; slot < CACHED_TRANSFORM_COUNT; ++slot)
        setTransform(slot, GfxMatrix::identity());
    enablePending_.fill(false);

    GfxDevice& device = *device_;
    // The entries follow the order of the cached stage states, since whole rows are assigned and
    // commitStages pairs them with CACHED_STAGE_STATES by index.
    constexpr std::array<StateValue, CACHED_STAGE_STATE_COUNT> stageDefaults {
        GFX_TOP_DISABLE, 0, 0, GFX_TOP_DISABLE, 0, 0, 0, GFX_TTFF_DISABLE, 0, 0, GFX_TA_CURRENT, 0};
    for (int32_t stage = 0; stage < FIXED_STAGE_COUNT; ++stage) {
        stagePending_[static_cast<size_t>(stage)] = stageDefaults;
        stageDirty_ |= bit(stage);
        // These and the texture below go straight to the device, without passing through the
        // pending arrays or waiting for commit.
        for (const GfxTextureStageState state : {GFX_TSS_BUMPENVMAT00, GFX_TSS_BUMPENVMAT01, GFX_TSS_BUMPENVMAT10,
                 GFX_TSS_BUMPENVMAT11, GFX_TSS_BUMPENVLSCALE, GFX_TSS_BUMPENVLOFFSET})
            ignore(device.setTextureStageState(stage, state, 0));
        ignore(device.setTexture(stage, nullptr));
    }
    constexpr std::array<StateValue, CACHED_SAMPLER_STATE_COUNT> samplerDefaults {
        GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, 0, GFX_TEXF_LINEAR, GFX_TEXF_LINEAR,
        GFX_TEXF_LINEAR, 0, 0, 1};
    for (int32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        samplerPending_[static_cast<size_t>(stage)] = samplerDefaults;
        samplerDirty_ |= bit(stage);
        ignore(device.setSamplerState(stage, GFX_SAMP_SRGBTEXTURE, 0));
        ignore(device.setSamplerState(stage, GFX_SAMP_ELEMENTINDEX, 0));
        ignore(device.setSamplerState(stage, GFX_SAMP_DMAPOFFSET, 256));
    }
    // Sent directly, without a note in the cache. Some also have a default in
    // CACHED_RENDER_STATES, such as GFX_RS_DEPTHBIAS; the commit below sends that one afterwards,
    // so the table's value is the one that stays and both places should be changed together.
    const struct {
        GfxRenderState state;
        uint32_t value;
    } direct[] = {
        {GFX_RS_LASTPIXEL, 1},
        {GFX_RS_STENCILENABLE, 0},
        {GFX_RS_NORMALIZENORMALS, 0},
        {GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_MATERIAL},
        {GFX_RS_EMISSIVEMATERIALSOURCE, GFX_MCS_MATERIAL},
        {GFX_RS_AMBIENTMATERIALSOURCE, GFX_MCS_COLOR1},
        {GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL},
        {GFX_RS_VERTEXBLEND, 0},
        {GFX_RS_CLIPPLANEENABLE, 0},
        {GFX_RS_POINTSPRITEENABLE, 0},
        {GFX_RS_INDEXEDVERTEXBLENDENABLE, 0},
        {GFX_RS_TWEENFACTOR, 0},
        {GFX_RS_TWOSIDEDSTENCILMODE, 0},
        {GFX_RS_DEPTHBIAS, 0},
        {GFX_RS_SEPARATEALPHABLENDENABLE, 0},
        {GFX_RS_MULTISAMPLEANTIALIAS, antialias ? 1u : 0u},
        {GFX_RS_DITHERENABLE, 1},
    };
    for (const auto& state : direct)
        ignore(device.setRenderState(state.state, state.value));
    for (int32_t state = 0; state < CACHED_RENDER_STATE_COUNT; ++state) {
        const CachedRenderStateRow& row = CACHED_RENDER_STATES[static_cast<size_t>(state)];
        if (row.hasDefault)
            renderPending_[static_cast<size_t>(state)] = row.defaultValue;
    }
    renderDirty_ = true;
    commit();
}

// The cache stores integers, so a float travels as its bit pattern: 100.0f is kept as 0x42C80000,
// not as 100.
void DeviceStateCache::setRenderStateFloat(CachedRenderState state, float value)
{
    setRenderState(state, gfxFloatState(value));
}

// Gives each of the eight stages the texture coordinate set of its own number, the same choice
// commitStages forces when shaders are in use.
void DeviceStateCache::resetTexCoordIndices()
{
    for (int32_t stage = 0; stage < 8; ++stage)
        setStageState(stage, CSS_TEXCOORDINDEX, static_cast<uint32_t>(stage));
}

// A slot out of range is ignored. The slot is marked without a comparison; commitTransforms
// compares later, so a matrix changed and then put back costs no device call.
void DeviceStateCache::setTransform(int32_t slot, const GfxMatrix& matrix)
{
    if (slot < 0 || slot >= CACHED_TRANSFORM_COUNT)
        return;
    transformPending_[static_cast<size_t>(slot)] = matrix;
    transformDirty_ |= bit(slot);
}

void DeviceStateCache::setLight(int32_t index, const GfxLight& light)
{
    if (index < 0 || index >= LIGHT_COUNT)
        return;
    const auto i = static_cast<size_t>(index);
    // Stored even when the device already holds it, because an earlier call may have left a
    // different light pending that this one must replace.
    lightPending_[i] = light;
    // The fixed passes set every slot draw after draw: one the device
    // already holds needs no look at the commit.
    if (!sameBits(light, lightCurrent_[i]))
        lightsDirty_ = true;
}

void DeviceStateCache::enableLight(int32_t index, bool enable)
{
    if (index < 0 || index >= LIGHT_COUNT)
        return;
    const auto i = static_cast<size_t>(index);
    enablePending_[i] = enable;
    // The flag is only raised here, never lowered: switching a light on and back off before a
    // commit leaves it set, and commitLights then finds no difference.
    if (enable != enableCurrent_[i])
        lightsDirty_ = true;
}

// Answers with what was asked for, not what the device holds; under shaders commitStages may have
// sent another value for the coordinate index. Stage and state must be in range, as they index the
// arrays directly.
int32_t DeviceStateCache::pendingStageState(int32_t stage, CachedStageState state) const
{
    return static_cast<int32_t>(stagePending_[static_cast<size_t>(stage)][static_cast<size_t>(state)]);
}

int32_t DeviceStateCache::pendingSamplerState(int32_t stage, GfxSamplerState state) const
{
    return static_cast<int32_t>(samplerPending_[static_cast<size_t>(stage)][static_cast<size_t>(state - 1)]);
}

// Shaders are handled first because commitStages decides by the current shaders. Each current
// value is recorded whatever the device answers, so a refused state is not tried again until its
// value changes or the cache forgets it.
void DeviceStateCache::commit()
{
    if (!device_)
        return;
    if (vertexShaderPending_ != vertexShaderCurrent_) {
        vertexShaderCurrent_ = vertexShaderPending_;
        ignore(device_->setVertexShader(vertexShaderCurrent_));
    }
    if (pixelShaderPending_ != pixelShaderCurrent_) {
        pixelShaderCurrent_ = pixelShaderPending_;
        ignore(device_->setPixelShader(pixelShaderCurrent_));
    }
    commitSamplers();
    commitStages();
    commitRenderStates();
    commitTransforms();
    commitDeclaration();
    // Buffer and stride are compared together, as the same buffer bound with another stride needs
    // a new call.
    if (streamPending_ != streamCurrent_ || stridePending_ != strideCurrent_) {
        streamCurrent_ = streamPending_;
        strideCurrent_ = stridePending_;
        ignore(device_->setStreamSource(0, streamCurrent_, 0, strideCurrent_));
    }
    if (indicesPending_ != indicesCurrent_) {
        indicesCurrent_ = indicesPending_;
        // Unbinding indices is recorded but not sent, so the device keeps its last index buffer;
        // binding that buffer again later does send it.
        if (indicesCurrent_)
            ignore(device_->setIndices(indicesCurrent_));
    }
    if (lightsDirty_)
        commitLights();
    // The flag saves the byte comparison when no material was set, and the comparison saves the
    // call when the same one was set again.
    if (materialDirty_ && !sameBits(materialPending_, materialCurrent_)) {
        materialCurrent_ = materialPending_;
        ignore(device_->setMaterial(materialCurrent_));
    }
    lightsDirty_ = false;
    materialDirty_ = false;
}

void DeviceStateCache::commitSamplers()
{
    while (samplerDirty_ != 0) {
        // Picks the lowest marked stage, and the next line clears that bit: a mask of binary 0110
        // gives stage 1, becomes 0100, gives stage 2 and ends at 0.
        const int32_t stage = std::countr_zero(samplerDirty_);
        samplerDirty_ &= samplerDirty_ - 1;
        const auto s = static_cast<size_t>(stage);
        for (int32_t state = 0; state < CACHED_SAMPLER_STATE_COUNT; ++state) {
            const auto i = static_cast<size_t>(state);
            if (samplerPending_[s][i] == samplerCurrent_[s][i])
                continue;
            samplerCurrent_[s][i] = samplerPending_[s][i];
            ignore(device_->setSamplerState(stage, samplerState(state), static_cast<uint32_t>(samplerCurrent_[s][i])));
        }
    }
}

void DeviceStateCache::commitStages()
{
    // Shaders read their texture coordinates by stage, untransformed; only
    // the fixed pipeline follows the stages' own choices.
    const bool shaded = !fixedPipeline_ && (vertexShaderCurrent_ || pixelShaderCurrent_);
    while (stageDirty_ != 0) {
        const int32_t stage = std::countr_zero(stageDirty_);
        stageDirty_ &= stageDirty_ - 1;
        // The shortcut below holds for unshaded draws only: with shaders the values sent can
        // differ from the pending row, so each state has to be looked at.
        const auto s = static_cast<size_t>(stage);
        // The fixed passes write whole stages draw after draw, mostly as the
        // device holds them: a row equal to the device's sends nothing.
        if (!shaded && stagePending_[s] == stageCurrent_[s])
            continue;
        for (int32_t state = 0; state < CACHED_STAGE_STATE_COUNT; ++state) {
            const auto i = static_cast<size_t>(state);
            // The override stays local: under shaders stage 2 with a pending coordinate index of 0
            // is sent 2, while the pending 0 is kept for the fixed pipeline. The current row
            // records the value really sent, so later comparisons match the device.
            StateValue value = stagePending_[s][i];
            if (shaded && state == CSS_TEXCOORDINDEX)
                value = stage;
            else if (shaded && state == CSS_TEXTURETRANSFORMFLAGS)
                value = GFX_TTFF_DISABLE;
            if (value == stageCurrent_[s][i])
                continue;
            stageCurrent_[s][i] = value;
            ignore(device_->setTextureStageState(stage, CACHED_STAGE_STATES[i], static_cast<uint32_t>(value)));
        }
    }
}

void DeviceStateCache::commitRenderStates()
{
    if (!renderDirty_)
        return;
    renderDirty_ = false;
    for (int32_t state = 0; state < CACHED_RENDER_STATE_COUNT; ++state) {
        const auto i = static_cast<size_t>(state);
        // A state nobody has set has nothing to send.
        if (renderPending_[i] == renderCurrent_[i] || renderPending_[i] == UNKNOWN)
            continue;
        renderCurrent_[i] = renderPending_[i];
        ignore(device_->setRenderState(CACHED_RENDER_STATES[i].state, static_cast<uint32_t>(renderCurrent_[i])));
    }
}

void DeviceStateCache::commitTransforms()
{
    while (transformDirty_ != 0) {
        const int32_t slot = std::countr_zero(transformDirty_);
        transformDirty_ &= transformDirty_ - 1;
        const auto i = static_cast<size_t>(slot);
        // A marked slot may still hold the same matrix, since setTransform marks it without
        // looking.
        if (sameBits(transformPending_[i], transformCurrent_[i]))
            continue;
        transformCurrent_[i] = transformPending_[i];
        ignore(device_->setTransform(transformSlot(slot), transformCurrent_[i]));
    }
}

// The format id is compared, and the declaration object is looked up only on a change. A failure
// is logged with the format's title, \"TEMP\" for 48 or \"?\" for VERTEX_FORMAT_NONE, and the draw
// goes on.
void DeviceStateCache::commitDeclaration()
{
    if (declarationPending_ == declarationCurrent_)
        return;
    declarationCurrent_ = declarationPending_;
    GfxVertexDeclaration* declaration = declarations_.declaration(declarationCurrent_);
    if (gfxFailed(device_->setVertexDeclaration(declaration)))
        logger().error("Can't set vertex stream declaration [%s]", vertexFormatTitle(declarationCurrent_));
}

// Sends a light's values before switching it on, so it does not shine with old ones. If the device
// refuses the values, the switch is left out and its difference stays for a later commit that
// looks at the lights.
void DeviceStateCache::commitLights()
{
    for (int32_t index = 0; index < LIGHT_COUNT; ++index) {
        const auto i = static_cast<size_t>(index);
        bool lightReady = true;
        if (!sameBits(lightPending_[i], lightCurrent_[i])) {
            lightCurrent_[i] = lightPending_[i];
            lightReady = gfxSucceeded(device_->setLight(index, lightCurrent_[i]));
        }
        if (lightReady && enablePending_[i] != enableCurrent_[i]) {
            enableCurrent_[i] = enablePending_[i];
            ignore(device_->lightEnable(index, enableCurrent_[i]));
        }
    }
}

} // namespace kv
