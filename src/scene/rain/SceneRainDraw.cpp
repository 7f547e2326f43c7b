// The rain's two passes: the drops (alpha blended) and the ripples (added),
// each over the slots of the field with its own program and constants. The
// cells share the map's index buffer; a cell's mesh is built the first time
// it is drawn and a part of it, falling off with its distance, is drawn.
#include "scene/rain/SceneRain.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"
#include "scene/kinds/KvRainMapData.h"

namespace kv {

using namespace platform;

namespace {

constexpr int32_t RAIN_Z_LESS_EQUAL = 6;
constexpr int32_t RAIN_BLEND_DROPS = BLEND_MODE_ALPHA;
// Source alpha added to the target.
constexpr int32_t RAIN_BLEND_RIPPLES = 7;
// The variable slots of the second wave (after vWave1PowerFreqAmpScale).
constexpr int32_t RAIN_SV_WAVE2_DIR = 41;
constexpr int32_t RAIN_SV_WAVE2_VALUES = 42;

// A null program or one without the variable is passed over silently, so drawPass can hand the
// same list of constants to either vertex program.
void rainSet(ShaderProgram* program, int32_t variable, float x, float y, float z, float w)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setValues(x, y, z, w);
}

// The matrix is the identity for each mode, so no cell gets a placement of its own and one setting
// serves the whole field.
void rainSetMatrix(ShaderProgram* program, int32_t variable, int32_t mode)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setMatrix(GfxMatrix::identity(), mode);
}

void rainFromGlobals(ShaderProgram* program, int32_t variable, int32_t source)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setFromGlobals(source);
}

// A wave takes two variables: its direction with w at 0, then power, frequency, amplitude and
// scale in x, y, z and w.
void rainSetWave(ShaderProgram* program, int32_t direction, int32_t values, const MaterialWave& wave)
{
    rainSet(program, direction, wave.direction[0], wave.direction[1], wave.direction[2], 0.0f);
    rainSet(program, values, wave.power, wave.frequency, wave.amplitude, wave.scale);
}

// The pixel program decides which stages its diffuse map sits on, so the texture goes to each
// register listed there. Negative registers are skipped, and without the sampler nothing is bound.
void rainBindSampler(BatchTarget& target, const ShaderProgram* pixel, TextureRef& texture)
{
    const VertexData* sampler = pixel ? pixel->binding(SV_DIFFUSE_MAP) : nullptr;
    if (!sampler)
        return;
    for (const int32_t stage : sampler->registers())
        if (stage >= 0)
            target.bindTexture(texture, stage);
}

} // namespace

void SceneRain::draw(const RainFrame& frame)
{
    if (!frame.hasCamera)
        return;
    KvRainMapData* map = data();
    if (!map)
        return;
    drawMap(frame, *map);
}

// The order matters: the visible cells are gathered first, slots are then assigned from them, and
// both passes walk those slots. The drops go first, so the ripples are added over them. The report
// waits for a frame in which both passes drew, and push arms it again.
void SceneRain::drawMap(const RainFrame& frame, KvRainMapData& map)
{
    // Without a map (width 0) no cell lies on it and nothing is drawn.
    map.gatherVisibleCells(frame.camera, frame.frustum, frame.settings);
    map.assignCellSlots(frame.settings);
    const int32_t dropCells = drawPass(frame, map, true);
    const int32_t rippleCells = drawPass(frame, map, false);
    if (!drawReported_ && dropCells > 0 && rippleCells > 0) {
        drawReported_ = true;
        logger().info("Rain [%s] drew drops in %i cells and ripples in %i", entry_->name(), dropCells, rippleCells);
    }
}

// Sets the states, programs and constants of one pass, then lets drawCells walk the slots. The
// programs are set before any constant because the bindings are looked up in the programs this
// returns.
int32_t SceneRain::drawPass(const RainFrame& frame, KvRainMapData& map, bool drops)
{
    ShaderCore& shaders = frame.target.shaders();
    ShaderStateBlock& block = shaders.stateBlock();
    block.setZFunc(RAIN_Z_LESS_EQUAL);
    block.setAlphaTest(ALPHA_TEST_SMOOTH);
    block.setCull(CULL_MODE_NONE);
    block.setFog(FOG_MODE_OFF, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f});
    block.setBlend(drops ? RAIN_BLEND_DROPS : RAIN_BLEND_RIPPLES);
    frame.target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    ShaderProgram* pixel = shaders.setPixelProgram(PIXEL_PROGRAM);
    ShaderProgram* vertex = shaders.setVertexProgram(drops ? DROP_PROGRAM : RIPPLE_PROGRAM);

    const RainSetup& setup = map.setup;
    const ShaderGlobals& globals = shaders.globals();
    const float clock = globals.time;
    const float length = static_cast<float>(setup.dropLength);
    const MaterialWaves& waves = drops ? dropWaves_ : rippleWaves_;
    const Vector3& colour = drops ? setup.dropColour : setup.rippleColour;
    rainFromGlobals(vertex, SV_VIEW_PROJECTION, GLOBAL_VIEW_PROJECTION);
    rainFromGlobals(vertex, SV_VIEW_INVERSE, GLOBAL_VIEW_INVERSE);
    rainSet(pixel, SV_TIME, globals.time, globals.timeSquared, globals.inverseTime, 0.0f);
    // The vertex program gets a clock already multiplied by the speed, while the pixel program
    // above gets the plain one. With a speed of 2 and a time of 10 it receives 20.
    rainSet(vertex, SV_TIME, static_cast<float>(drops ? setup.dropSpeed : setup.rippleSpeed) * clock, 0.0f, 0.0f, 0.0f);
    // The colour reaches the pixel program under either of its names.
    rainSet(pixel, SV_COLOR_AMBIENT, colour.x, colour.y, colour.z, 1.0f);
    rainSet(pixel, SV_COLOR_MAIN, colour.x, colour.y, colour.z, 1.0f);
    // A length of 0 gives an inverse of 0 instead of a division by zero.
    const float inverseLength = length != 0.0f ? 1.0f / length : 0.0f;
    // The third value differs by pass. Drops get the width of one texture column as a fraction: 4
    // columns give 0.25, and a count of 0 or less is taken as 1 column. Ripples get their falloff.
    const float third = drops ? 1.0f / static_cast<float>(setup.textureColumns > 0 ? setup.textureColumns : 1)
                              : setup.rippleFalloff;
    rainSet(vertex, SV_FALLOFF, length, inverseLength, third, 0.0f);
    if (drops)
        rainSet(vertex, SV_TT0, setup.dropParam1, setup.dropParam2, 0.0f, 0.0f);
    else
        rainSet(vertex, SV_TT0, setup.rippleParam1, setup.rippleParam2, 0.0f, 0.0f);
    rainSet(vertex, SV_WAVE_OFFSET, waves.offset[0], waves.offset[1], waves.offset[2], 0.0f);
    rainSetWave(vertex, SV_WAVE1_DIR, SV_WAVE1_POWER_FREQ_AMP_SCALE, waves.waves[0]);
    rainSetWave(vertex, RAIN_SV_WAVE2_DIR, RAIN_SV_WAVE2_VALUES, waves.waves[1]);
    rainBindSampler(frame.target, pixel, drops ? dropTexture_ : rippleTexture_);
    return drawCells(frame, map, vertex, drops);
}

// Returns the number of cells for which a draw call succeeded. Matrices and the shared index
// buffer are set once, at the first slot to be drawn, so a field without such slots changes
// neither.
int32_t SceneRain::drawCells(const RainFrame& frame, KvRainMapData& map, ShaderProgram* program, bool drops)
{
    // Both bits are needed: a slot can belong to a cell of the field without being visible this
    // frame.
    constexpr uint32_t drawn = RAIN_SLOT_ASSIGNED | RAIN_SLOT_VISIBLE;
    bool first = true;
    int32_t cells = 0;
    for (RainCellSlot& slot : map.cellSlots) {
        if ((slot.flags & drawn) != drawn)
            continue;
        if (first) {
            first = false;
            rainSetMatrix(program, SV_WORLD, MATRIX_PLAIN);
            rainSetMatrix(program, SV_WORLD_VIEW_PROJECTION, MATRIX_VIEW_PROJECTION);
            rainSetMatrix(program, SV_WORLD_VIEW, MATRIX_VIEW);
            // Every cell draws through this one buffer, so without it the whole pass ends with 0.
            if (!map.indexBuffer().allocated())
                return 0;
            (void)map.indexBuffer().select(frame.target.stateCache());
        }
        // The factor is the share of the cell's mesh to draw. At 0 the cell is skipped before
        // drawCell, so no mesh is built for it.
        const float factor = rainDrawFactor(drops, slot.distance, frame.settings.rainmap_min_power, map.setup.intensity);
        if (factor != 0.0f && drawCell(frame, map, slot, factor))
            ++cells;
    }
    return cells;
}

bool SceneRain::drawCell(const RainFrame& frame, KvRainMapData& map, RainCellSlot& slot, float factor)
{
    // Both passes use the same slot, so a mesh that failed to build in the drop pass is not tried
    // again by the ripples, nor later while the flag stands.
    if ((slot.flags & RAIN_SLOT_FAILED) != 0)
        return false;
    // A mesh built by one pass is reused by the other and by later frames until it is gone or has
    // lost its GPU buffer.
    if ((!slot.mesh || !slot.mesh->gpuAllocated()) && !map.buildCellMesh(slot)) {
        slot.flags |= RAIN_SLOT_FAILED;
        return false;
    }
    DeviceStateCache& cache = frame.target.stateCache();
    GfxDevice* device = cache.device();
    const int32_t vertices = slot.mesh->count();
    if (!device || vertices == 0 || !slot.mesh->vertexBuffer().select(cache))
        return false;
    // A small factor can leave less than one triangle; such a cell is not drawn and not counted.
    const int32_t triangles = rainDrawTriangles(vertices, factor);
    if (triangles < 1)
        return false;
    // Committed last, after the buffers, states and constants of this cell are in place. The call
    // names the full vertex range but starts at index 0 and stops after the chosen triangles,
    // which gives the leading part of the mesh.
    frame.target.commitForDraw(true);
    return gfxSucceeded(device->drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, vertices, 0, triangles));
}

} // namespace kv
