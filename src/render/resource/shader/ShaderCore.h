// The owner of the renderer's programmable shaders: the fixed program tables
// (32 vertex and 39 pixel slots of the shader database), the four shader
// sets, the variable table, the shader package, the global macros, the
// shader state block with the 16 texture bindings, the globals the bindings
// read, and the two current programs every draw chooses its shaders by.
//
// Nothing is compiled at run time: initialize loads every program the
// renderer uses from the package "shaders.0050" in two passes (vertex, then
// pixel); device shaders are made from the bodies at the first draw that
// needs them, and the per-draw commit uploads the current programs' changed
// constants and hands their shaders to the state cache.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/resource/shader/MultyShader.h"
#include "render/resource/shader/ShaderGlobals.h"
#include "render/resource/shader/ShaderMacroList.h"
#include "render/resource/shader/ShaderPackageKeys.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderStateBlock.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kv {

class Container;
class DeviceStateCache;
class MultyShaderDynamic20;
class MultyShaderVertexDebug;
class MultyShaderWater20;
class MultyShaderWaterNorm20;
class PathTable;
class ShaderDatabase;
class ShaderVariableTable;

// The texture bound at each of the 16 stages, and whether the device has it.
struct TextureBindings {
    static constexpr int32_t STAGE_COUNT = 16;
    std::array<bool, STAGE_COUNT> dirty {};
    std::array<bool, STAGE_COUNT> bound {};
    std::array<platform::GfxBaseTexture*, STAGE_COUNT> textures {};
};

// The camera a scene pass draws with: the four matrices of its view.
struct ShaderCameraMatrices {
    platform::GfxMatrix view;
    platform::GfxMatrix viewInverse;
    platform::GfxMatrix projection;
    platform::GfxMatrix viewProjection;
};

class ShaderCore {
public:
    static constexpr int32_t BUILD_VERTEX = 0;
    static constexpr int32_t BUILD_PIXEL = 1;
    static constexpr int32_t PACKAGE_NUMBER = 50;
    // The shader package's path slot among the derived slots.
    static constexpr int32_t PACKAGE_SLOT = 79;
    static constexpr int32_t VERTEX_SLOT_COUNT = 32;
    static constexpr int32_t PIXEL_SLOT_COUNT = 39;

    ShaderCore();
    ~ShaderCore();
    ShaderCore(const ShaderCore&) = delete;
    ShaderCore& operator=(const ShaderCore&) = delete;

    // The state cache programs are handed to (none: nothing is handed).
    void useStateCache(DeviceStateCache* cache) { cache_ = cache; }

    // Loads every program from the package named in `paths` (it writes the
    // package name into its slot). True at once without loading anything
    // when `fixedPipeline` (a low-end device or details 0). False, logged,
    // when the package cannot be read or a program is missing; the programs
    // loaded before stay. `logLoads`: the package logs its load.
    [[nodiscard]] bool initialize(PathTable& paths, bool fixedPipeline, bool logLoads);
    // Everything initialize built, freed; the programs are no longer current.
    void releaseAll();
    // Only the device shaders: they come back by themselves at the next draw.
    void releaseDeviceObjects();

    // Every stage marked to be bound again without a texture, and the
    // default (opaque) blend.
    void unbindTextures();
    // No current programs, and the stages' textures and samplers to be sent again.
    void resetState();
    // The start of a scene pass: no pending vertex shader, the shader clock
    // (seconds of the real clock's cycle) and, with a camera, its matrices.
    void updateGlobals(double cycleSeconds, const ShaderCameraMatrices* camera);
    // The globals' view and projection as the fixed-function transforms.
    void restoreCameraMatrices();

    // Makes a fixed program current by its database slot; a slot outside the
    // table is logged and makes none current. The program, or null.
    ShaderProgram* setPixelProgram(int32_t slot);
    ShaderProgram* setVertexProgram(int32_t slot);
    // Makes `program` (or none) current: a pixel program following none sets
    // texture-coordinate indices 0-7 back to their stage numbers; a changed
    // program is handed to the state cache again at the next commit.
    ShaderProgram* makePixelCurrent(ShaderProgram* program);
    ShaderProgram* makeVertexCurrent(ShaderProgram* program);

    // Step 2 of the per-draw commit: with a current pixel program and a
    // current vertex program (or `force`), each of them that is loaded and
    // has (or now gets) its device shader uploads its bindings (all of them
    // right after it became current, else the changed ones) and is handed to
    // the state cache.
    void commitPrograms(bool force);

    // ---- what the sets' builds read
    int32_t buildMode() const { return buildMode_; }
    ShaderProfileIndices profileIndices() const { return {vertexProfile_, pixelProfile_}; }
    ShaderMacroList& macros() { return macros_; }
    const ShaderMacroSettings& macroSettings() const { return macroSettings_; }
    const ShaderDatabase& database() const { return *database_; }
    void countProgram() { ++programCount_; }
    ShaderLoadContext loadContext();

    ShaderProgram& pixelProgram(int32_t slot) { return pixelPrograms_[static_cast<size_t>(slot)]; }
    ShaderProgram& vertexProgram(int32_t slot) { return vertexPrograms_[static_cast<size_t>(slot)]; }
    MultyShaderDynamic20& dynamic() { return *dynamic_; }
    MultyShaderWater20& water() { return *water_; }
    MultyShaderWaterNorm20& waterNormal() { return *waterNormal_; }
    MultyShaderVertexDebug& vertexDebug() { return *vertexDebug_; }
    const ShaderVariableTable& variables() const { return *variables_; }
    Container& package() { return *package_; }
    int32_t programCount() const { return programCount_; }
    // No current vertex or pixel program: the fixed pipeline draws next.
    void clearPrograms()
    {
        currentVertex_ = nullptr;
        currentPixel_ = nullptr;
    }

    ShaderStateBlock& stateBlock() { return stateBlock_; }
    const TextureBindings& textureBindings() const { return bindings_; }
    TextureBindings& textureBindings() { return bindings_; }
    ShaderProgram* currentVertexProgram() const { return currentVertex_; }
    ShaderProgram* currentPixelProgram() const { return currentPixel_; }
    bool initialized() const { return initialized_; }
    ShaderGlobals& globals() { return globals_; }
    const ShaderGlobals& globals() const { return globals_; }

    AlphaReferences& alphaReferences() { return alphaReferences_; }
    const AlphaReferences& alphaReferences() const { return alphaReferences_; }

private:
    [[nodiscard]] bool loadPrograms();
    [[nodiscard]] bool buildSets();

    int32_t buildMode_ = BUILD_VERTEX;
    int32_t vertexProfile_ = 0;
    int32_t pixelProfile_ = 0;
    ShaderMacroList macros_;
    ShaderMacroSettings macroSettings_;
    bool initialized_ = false;
    std::unique_ptr<Container> package_;
    ShaderStateBlock stateBlock_;
    ShaderGlobals globals_;
    std::array<ShaderProgram, PIXEL_SLOT_COUNT> pixelPrograms_;
    std::array<ShaderProgram, VERTEX_SLOT_COUNT> vertexPrograms_;
    std::unique_ptr<MultyShaderWater20> water_;
    std::unique_ptr<MultyShaderWaterNorm20> waterNormal_;
    std::unique_ptr<MultyShaderDynamic20> dynamic_;
    std::unique_ptr<MultyShaderVertexDebug> vertexDebug_;
    int32_t programCount_ = 0;
    std::unique_ptr<ShaderVariableTable> variables_;
    std::unique_ptr<ShaderDatabase> database_;
    ShaderProgram* currentPixel_ = nullptr;
    ShaderProgram* currentVertex_ = nullptr;

    DeviceStateCache* cache_ = nullptr;
    TextureBindings bindings_;
    AlphaReferences alphaReferences_;
};

} // namespace kv
