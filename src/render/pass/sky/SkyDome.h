// The sky dome every scene draws its sky on: a cap of a sphere seen from
// inside, its top above the camera, built once from the sky settings and
// kept in memory; its vertex and 16-bit index buffers exist on the device
// between allocate and release, and a draw allocates them again when they
// were dropped. The scene's sky sets the programs, textures and transforms;
// the dome only draws its triangles with them.
#pragma once

#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/KvMeshStreamFormats.h"
#include "render/pass/sky/SkySettings.h"

#include <cstdint>

namespace kv {

class BatchTarget;
class IniConfig;

class SkyDome {
public:
    SkyDome() = default;
    ~SkyDome() { release(); }
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    // Section "sky", for the next build.
    void readSkySettings(const IniConfig& settings);
    // The settings as given, clamped first (logged).
    void setSettings(const SkySettings& settings) { settings_ = settings.clamped(); }
    const SkySettings& settings() const { return settings_; }

    // The vertices of the current settings, replacing any earlier ones; the
    // texture angle of each vertex jittered by the engine's unit random
    // source. Device buffers made from earlier vertices are dropped. False
    // (logged) when memory runs out.
    [[nodiscard]] bool build();
    // The device copy of the vertices and the triangle list; true when they
    // exist already, false without a device or when one cannot be made
    // (logged; the next call tries again).
    [[nodiscard]] bool allocate(const BufferDevice& device);
    // Drops both device buffers; the vertices stay for the next allocation.
    void release();
    // The triangles with the caller's programs, textures and states, after
    // allocating when needed; `now` (the fixed clock) is kept as the last
    // draw time. False without a device, buffers or a successful draw.
    [[nodiscard]] bool draw(BatchTarget& target, double now);

    const KvMeshStream_KvMS_D& stream() const { return stream_; }
    const DXIndexBuffer& indices() const { return indices_; }
    int32_t vertexCount() const { return vertexCount_; }
    int32_t triangleCount() const { return triangleCount_; }
    bool allocated() const { return allocated_; }
    double lastDrawTime() const { return lastDrawTime_; }

private:
    bool fillIndices();

    SkySettings settings_;
    KvMeshStream_KvMS_D stream_;
    DXIndexBuffer indices_;
    int32_t vertexCount_ = 0;
    int32_t triangleCount_ = 0;
    bool allocated_ = false;
    // Buffers made since the last draw: the state cache may still think it
    // sent them (released ones may have stood at the same address).
    bool unsent_ = false;
    double lastDrawTime_ = 0.0;
};

} // namespace kv
