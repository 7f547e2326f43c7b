// One dynamic vertex buffer for the small geometry that changes every frame:
// the quads of particle layers and of the 2D layer's draw items. Producers
// append vertices with the material or 2D draw key they draw with; the batch
// draws the pending run with one DrawPrimitive whenever the next append's
// state differs, the buffer is full, or a pass ends (flush).
//
// A buffer generation starts at vertex 0 with a DISCARD lock and grows by
// NOOVERWRITE appends while the state stays the same, so the device never
// waits for a draw that still reads the vertices being written.
#pragma once

#include "render/pass/batch/ParticleRecord.h"
#include "render/pass/batch/StillFrameDrawItem.h"
#include "render/device/mesh/DXVertexBuffer.h"
#include "render/resource/material/MaterialHolder.h"

#include <cstdint>
#include <vector>

namespace kv {

class BatchTarget;
class Material;
class TextureRef;
class VertexData;

enum BatchPrimitiveKind : int32_t {
    BATCH_KIND_NONE = -1,
    BATCH_KIND_POINTS = 0,
    BATCH_KIND_LINES = 1,
    BATCH_KIND_TRIANGLES = 2,
};

// How a particle's quad faces the camera (particle layers choose it).
enum ParticleOrientation : int32_t {
    PARTICLE_FACING_DIRECTION = 0,
    PARTICLE_FACING_EYE = 1,
    PARTICLE_ALONG_VELOCITY = 2,
    PARTICLE_ALONG_VELOCITY_TRAIL = 3,
    PARTICLE_VELOCITY_TURNED = 4,
    PARTICLE_FLAT = 5,
};

class DXPrimitiveBatch final : public MaterialHolder {
public:
    static constexpr int32_t CAPACITY = 50000;
    static constexpr int32_t STRIDE = 44;
    // The declaration of the position, normal, colour and two coordinate sets layout.
    static constexpr int32_t DECLARATION = 18;
    static constexpr uint32_t FLAG_RESTART = 0x2;
    static constexpr uint32_t FLAG_SCREEN_PARTICLES = 0x800;

    explicit DXPrimitiveBatch(BatchTarget& target) : target_(target) {}
    DXPrimitiveBatch(const DXPrimitiveBatch&) = delete;
    DXPrimitiveBatch& operator=(const DXPrimitiveBatch&) = delete;

    // Appends `count` vertices: positions and normals three floats each,
    // texture coordinates two each, one ARGB colour each (vertex i takes
    // colours[min(i, colourCount - 1)]). Null sets are left unwritten. Exactly
    // one of material and drawKey is given. False when the vertices were not
    // queued: no device or buffer, more than CAPACITY, a failed lock, or a
    // failed draw of the pending run (which is then dropped).
    [[nodiscard]] bool addVertices(int32_t kind, const float* texCoords0, const float* texCoords1,
        const float* positions, const float* normals, int32_t count, const uint32_t* colours, int32_t colourCount,
        const Material* material, const StillFrameDrawKey* drawKey);
    // One quad of six vertices per alive particle; false when none is alive.
    bool addParticles(const std::vector<ParticleRecord>& particles, int32_t orientationMode, const Material* material,
        bool screenSpace);
    // The quad of one frame rectangle (frameIndex 0 and up) or the plain quad (-1).
    bool addStillFrameItem(const StillFrameDrawItem& item, int32_t frameIndex);
    // Every item of one draw list, drawn before it returns; the list is emptied.
    void addStillFrameItems(StillFrameDrawList& drawList);
    // Draws the pending vertices; true when there were none.
    [[nodiscard]] bool flush();
    // The end of a pass: the next append starts a new generation, and what
    // is pending is drawn.
    void endPass();
    // Whether two draw keys render alike.
    static bool compareItems(const StillFrameDrawKey& a, const StillFrameDrawKey& b);

    // The state cleared and the buffer released (device loss, shutdown);
    // false when there was no buffer.
    bool reset();
    // The state cleared, the buffer kept (a new game).
    void clearState();
    void releaseBuffer();
    void forgetMaterial(const Material* material) override;

    uint32_t flags() const { return flags_; }
    int32_t written() const { return written_; }
    int32_t drawn() const { return drawn_; }
    int32_t kind() const { return kind_; }
    bool hasPending() const { return kind_ != BATCH_KIND_NONE && drawn_ != written_; }
    const DXVertexBuffer& buffer() const { return buffer_; }

private:
    [[nodiscard]] bool flushAndRestart();
    [[nodiscard]] bool writeVertices(uint32_t lockFlags, const float* texCoords0, const float* texCoords1,
        const float* positions, const float* normals, int32_t count, const uint32_t* colours, int32_t colourCount);
    void setupRenderState();
    void setupMaterialStages();
    void setupDrawKeyStages();
    // A plain 2D draw: fixed-function stages, no programs.
    void setupFixedKeyStages(const StillFrameDrawKey& key);
    // The black-and-white or sepia pixel program of the key's shader mode
    // with its power and the image and mask on its samplers' stages; false
    // when the program is not loaded.
    [[nodiscard]] bool setupEffectProgram(const StillFrameDrawKey& key);
    void bindSamplerStages(const VertexData* sampler, TextureRef* texture);
    void setupTransforms();
    void setupFixedFunction();
    // Sets the restart flag and draws what is pending.
    void restartGeneration();

    BatchTarget& target_;
    uint32_t flags_ = 0;
    DXVertexBuffer buffer_;
    int32_t written_ = 0;
    int32_t drawn_ = 0;
    int32_t kind_ = BATCH_KIND_NONE;
    const Material* material_ = nullptr;
    const StillFrameDrawKey* drawKey_ = nullptr;
};

} // namespace kv
