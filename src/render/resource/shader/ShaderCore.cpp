/*
 * Loads the programs in a vertex pass and a pixel pass, keeps track of the two current ones and
 * commits them for a draw. The build mode and profile members are the shared state of loading:
 * loadPrograms sets them, and the shader sets and loadContext read them. At draw time a setter
 * only records a program; constants and shaders reach the device in commitPrograms. A state cache
 * has to be given through useStateCache before anything is sent, and initialize has to succeed
 * before the release methods have work to do.
 */
#include "render/resource/shader/ShaderCore.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "platform/gfx/shader/GfxDeviceConstantSink.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderVertexDebug.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderDatabase.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/device/state/DeviceStateCache.h"

namespace kv {

namespace {

// The rotation rows and the translation of a row-vector matrix.
PoseMatrix poseOfMatrix(const platform::GfxMatrix& m)
{
    // Only the first three columns are copied. For a matrix with a projection, the fourth column
    // is therefore not part of the pose.
    PoseMatrix pose;
    for (int row = 0; row < 3; ++row)
        pose.rotation.row[row] = {m.at(row, 0), m.at(row, 1), m.at(row, 2)};
    pose.origin = {m.at(3, 0), m.at(3, 1), m.at(3, 2)};
    return pose;
}

// The limits the package's programs are built for.
constexpr int32_t PROGRAM_MAX_BONES = 78;
// Both limits go to the globals and to the macro settings, so the constants uploaded and the
// macros the programs are keyed by speak of the same sizes.
constexpr int32_t PROGRAM_MAX_PARTICLES = 61;

} // namespace

ShaderCore::ShaderCore()
    : package_(std::make_unique<Container>("render shaders", PACKAGE_SLOT)),
      water_(std::make_unique<MultyShaderWater20>()),
      waterNormal_(std::make_unique<MultyShaderWaterNorm20>()),
      dynamic_(std::make_unique<MultyShaderDynamic20>()),
      vertexDebug_(std::make_unique<MultyShaderVertexDebug>()),
      variables_(std::make_unique<ShaderVariableTable>()),
      database_(std::make_unique<ShaderDatabase>())
{
}

ShaderCore::~ShaderCore()
{
    // Runs while the members still exist, since the programs are released before the tables and
    // the package are destroyed. A state cache still set at this point must be alive, as it is
    // passed on.
    releaseAll();
}

// Built afresh for every load because the profiles and the program count change between loads. It
// points into this object and so must not outlive it.
ShaderLoadContext ShaderCore::loadContext()
{
    ShaderLoadContext context;
    context.package = package_.get();
    context.vertexProfile = vertexProfileName(vertexProfile_);
    context.pixelProfile = pixelProfileName(pixelProfile_);
    context.variables = variables_.get();
    context.globals = &globals_;
    context.programCount = programCount_;
    return context;
}

bool ShaderCore::initialize(PathTable& paths, bool fixedPipeline, bool logLoads)
{
    // A second initialization replaces the set programs: none may stay current.
    currentVertex_ = nullptr;
    currentPixel_ = nullptr;
    // Success with nothing loaded: initialized_ is not set here, so on a fresh object the release
    // methods return early.
    if (fixedPipeline) {
        return true;
    }
    globals_.maxBones = PROGRAM_MAX_BONES;
    globals_.maxParticles = PROGRAM_MAX_PARTICLES;
    macroSettings_.maxBones = globals_.maxBones;
    macroSettings_.maxParticles = globals_.maxParticles;
    macros_.setupGlobals(macroSettings_);
    programCount_ = 0;
    // Every slot is prepared, including those the database leaves without a name, so any slot in
    // range can be made current.
    for (int32_t slot = 0; slot < VERTEX_SLOT_COUNT; ++slot) {
        vertexProgram(slot).prepare(ShaderProgram::KIND_VERTEX, slot, {}, 0, *database_);
    }
    for (int32_t slot = 0; slot < PIXEL_SLOT_COUNT; ++slot) {
        pixelProgram(slot).prepare(ShaderProgram::KIND_PIXEL, slot, {}, 0, *database_);
    }

    // The name is written first because the path read next is built from it; number 50 gives
    // "shaders.0050".
    paths.setf(PATH_SHADER_PACKAGE_NAME, "shaders.%04d", PACKAGE_NUMBER);
    package_->setPath(paths.get(PATH_SHADER_PACKAGE));
    package_->setLoadLogging(logLoads);
    if (!package_->load()) {
        const std::string& path = paths.get(PATH_SHADER_PACKAGE);
        return logger().systemError("Fail to load shaders data package at [%s]", path.c_str());
    }
    if (!loadPrograms()) {
        if (package_->modified()) {
            (void)package_->save(); // the engine never writes the package; save says so
        }
        return false;
    }
    if (package_->modified()) {
        (void)package_->save();
    }
    // Reached only when both passes have succeeded; a failed load leaves the marks as they were.
    database_->clearChangedMarks();
    initialized_ = true;
    return true;
}

bool ShaderCore::loadPrograms()
{
    // Mode and profiles must be set before buildSets, which reads them back through buildMode and
    // profileIndices.
    buildMode_ = BUILD_VERTEX;
    vertexProfile_ = VERTEX_PASS_VERTEX_PROFILE;
    pixelProfile_ = VERTEX_PASS_PIXEL_PROFILE;
    if (!buildSets()) {
        return false;
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_VERTEX_SLOT; ++slot) {
        if (!vertexProgram(slot).load(loadContext(), false)) {
            return false;
        }
        // Counted after the load, so the context of each program carries the number of programs
        // loaded before it.
        ++programCount_;
    }

    buildMode_ = BUILD_PIXEL;
    vertexProfile_ = PIXEL_PASS_VERTEX_PROFILE;
    pixelProfile_ = PIXEL_PASS_PIXEL_PROFILE;
    if (!buildSets()) {
        return false;
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_PIXEL_SLOT; ++slot) {
        // Each slot brings its own profile, for example 1 for slot 14 and 0 for slot 15. This
        // overwrites the pass profile, so the sets have to be built before this loop.
        pixelProfile_ = database_->pixelProfile(slot);
        if (!pixelProgram(slot).load(loadContext(), false)) {
            return false;
        }
        ++programCount_;
    }
    return true;
}

bool ShaderCore::buildSets()
{
    // The chain stops at the first set that fails, and the later sets are then not built in this
    // pass.
    return dynamic_->build(*this) && water_->build(*this) && waterNormal_->build(*this) && vertexDebug_->build(*this);
}

// Program objects and the current pointers are kept, in contrast to releaseAll, so drawing can go
// on with the same programs.
void ShaderCore::releaseDeviceObjects()
{
    if (!initialized_) {
        return;
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_PIXEL_SLOT; ++slot) {
        pixelProgram(slot).releaseShader(cache_);
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_VERTEX_SLOT; ++slot) {
        vertexProgram(slot).releaseShader(cache_);
    }
    dynamic_->releaseShaders(cache_);
    water_->releaseShaders(cache_);
    waterNormal_->releaseShaders(cache_);
    vertexDebug_->releaseShaders(cache_);
}

void ShaderCore::releaseAll()
{
    // What follows deletes the set programs: none of them may stay current.
    currentVertex_ = nullptr;
    currentPixel_ = nullptr;
    if (!initialized_) {
        return;
    }
    programCount_ = 0;
    for (int32_t slot = 0; slot <= LAST_LOADED_VERTEX_SLOT; ++slot) {
        vertexProgram(slot).release(cache_);
    }
    for (int32_t slot = 0; slot <= LAST_LOADED_PIXEL_SLOT; ++slot) {
        pixelProgram(slot).release(cache_);
    }
    // The sets delete their programs here, which is why the current pointers had to be cleared at
    // the top.
    water_->deleteAll(cache_);
    waterNormal_->deleteAll(cache_);
    dynamic_->deleteAll(cache_);
    vertexDebug_->deleteAll(cache_);
    macros_.clear();
    package_->clear();
}

// The current programs stay as they are; resetState is the one that drops them too and resets the
// whole state block.
void ShaderCore::unbindTextures()
{
    bindings_.dirty.fill(true);
    bindings_.bound.fill(false);
    bindings_.textures.fill(nullptr);
    stateBlock_.setBlend(0);
}

void ShaderCore::resetState()
{
    currentVertex_ = nullptr;
    currentPixel_ = nullptr;
    bindings_.dirty.fill(true);
    bindings_.bound.fill(false);
    bindings_.textures.fill(nullptr);
    stateBlock_.reset();
}

void ShaderCore::updateGlobals(double cycleSeconds, const ShaderCameraMatrices* camera)
{
    if (cache_ != nullptr) {
        cache_->setVertexShader(nullptr);
    }
    globals_.time = static_cast<float>(cycleSeconds);
    // Derived from the float already stored, so the three clock values agree: a time of 2 gives 4
    // and 0.5.
    globals_.timeSquared = globals_.time * globals_.time;
    // A clock that has not run yet reads 0: no inverse to give.
    globals_.inverseTime = globals_.time != 0.0f ? 1.0f / globals_.time : 0.0f;
    if (camera != nullptr) {
        globals_.view = camera->view;
        globals_.viewInverse = camera->viewInverse;
        globals_.projection = camera->projection;
        globals_.viewProjection = camera->viewProjection;
        // The placements the element constants take their camera from: the
        // view, the camera's own placement (the inverse view) and the view
        // with its projection.
        globals_.poses = {poseOfMatrix(camera->view), poseOfMatrix(camera->viewInverse),
                          poseOfMatrix(camera->viewProjection)};
    }
    // Runs without a camera as well; the matrices of the last camera given are then sent again.
    restoreCameraMatrices();
}

void ShaderCore::restoreCameraMatrices()
{
    if (cache_ != nullptr) {
        cache_->setTransform(CT_VIEW, globals_.view);
        cache_->setTransform(CT_PROJECTION, globals_.projection);
    }
}

ShaderProgram* ShaderCore::setPixelProgram(int32_t slot)
{
    // Valid pixel slots are 0 to 38. A bad slot does not keep the previous program: it leaves none
    // current, and commitPrograms then does nothing.
    if (slot < 0 || slot >= PIXEL_SLOT_COUNT) {
        logger().error("No pixel program at slot %i", slot);
        return makePixelCurrent(nullptr);
    }
    return makePixelCurrent(&pixelProgram(slot));
}

ShaderProgram* ShaderCore::setVertexProgram(int32_t slot)
{
    if (slot < 0 || slot >= VERTEX_SLOT_COUNT) {
        logger().error("No vertex program at slot %i", slot);
        return makeVertexCurrent(nullptr);
    }
    return makeVertexCurrent(&vertexProgram(slot));
}

ShaderProgram* ShaderCore::makePixelCurrent(ShaderProgram* program)
{
    // Tests the old current program, so it must come before the assignment below. A change from
    // one pixel program to another does not reset the indices.
    if (currentPixel_ == nullptr && program != nullptr && cache_ != nullptr) {
        cache_->resetTexCoordIndices();
    }
    // Setting the same program again keeps its bound state, so the next commit sends only changes.
    // The sequence A, A, B, A clears it three times.
    if (program != currentPixel_) {
        currentPixel_ = program;
        if (program != nullptr) {
            program->clearBound();
        }
    }
    return program;
}

// Like makePixelCurrent, but without touching the texture-coordinate indices.
ShaderProgram* ShaderCore::makeVertexCurrent(ShaderProgram* program)
{
    if (program != currentVertex_) {
        currentVertex_ = program;
        if (program != nullptr) {
            program->clearBound();
        }
    }
    return program;
}

void ShaderCore::commitPrograms(bool force)
{
    // Force only excuses a missing vertex program; without a pixel program or a cache nothing is
    // committed either way.
    if ((currentVertex_ == nullptr && !force) || currentPixel_ == nullptr || cache_ == nullptr) {
        return;
    }
    // Without a device there is nothing to make shaders on; the programs
    // stay loaded for the next one.
    platform::GfxDevice* device = cache_->device();
    if (device == nullptr) {
        return;
    }
    platform::GfxDeviceConstantSink sink(*device);
    // Null is possible here when force was given; the pixel program is then committed alone.
    if (currentVertex_ != nullptr) {
        (void)currentVertex_->commit(sink, *cache_); // one that cannot draw is skipped
    }
    (void)currentPixel_->commit(sink, *cache_);
}

} // namespace kv
