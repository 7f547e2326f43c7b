// A particle effect: the read-only data every particle that shows it
// shares, a sound played at its first emission and its layers in drawing
// and simulation order. Effects are authored by an external tool (and by
// kvscene for our own samples); the game only reads them.
//
// An .effect file, little-endian: uint16 name length, the name's bytes,
// uint16 sound length, the sound's bytes (each at most 127, no
// terminators), uint32 reserved word, uint32 type, uint32 layer count, then
// each layer's stream form (ParticleLayerData). Every length and count is
// outside input: one the format or the bytes left cannot hold is refused.
#pragma once

#include "core/resource/ResourceData.h"
#include "scene/particle/ParticleLayerData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;

// Values of KvParticleData::type; any other leaves the layers empty.
enum ParticleEffectType : uint32_t {
    // Each layer shows one quad at the effect's origin.
    PARTICLE_EFFECT_BILLBOARD = 0,
    // Each layer emits points.
    PARTICLE_EFFECT_SYSTEM = 1,
};

class KvParticleData final : public ResourceData {
public:
    static constexpr int32_t MAX_TEXT_LENGTH = 127;

    KvParticleData() = default;
    ~KvParticleData() override;
    KvParticleData(const KvParticleData&) = delete;
    KvParticleData& operator=(const KvParticleData&) = delete;

    // The particle data manager's header reader: a new, empty effect read
    // from the stream. Bytes read; on a negative result the partial effect
    // is released and `out` stays empty.
    [[nodiscard]] static int32_t load(DataStream& stream, std::unique_ptr<KvParticleData>& out);
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvParticleData>& out)
    {
        return load(stream, out);
    }

    // The effect file; replaces the name, sound, words and layers (each
    // layer set to its defaults before it is read). Bytes read or the first
    // negative result.
    [[nodiscard]] int32_t read(DataStream& stream);
    // The effect file; bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Lets go of every layer's textures and frees the layers.
    void release();
    void releaseHeader(const char* entryName) override
    {
        (void)entryName;
        release();
    }

    int32_t layerCount() const { return static_cast<int32_t>(layers_.size()); }
    ParticleLayerData& layer(int32_t index) { return *layers_[static_cast<size_t>(index)]; }
    const ParticleLayerData& layer(int32_t index) const { return *layers_[static_cast<size_t>(index)]; }
    // A new layer at the end, set to its defaults.
    ParticleLayerData& addLayer();

    uint32_t reserved = 0;
    uint32_t type = PARTICLE_EFFECT_BILLBOARD;
    // Not interpreted.
    std::string name;
    // Played at the effect's first emission; empty for none.
    std::string sound;

private:
    std::vector<std::unique_ptr<ParticleLayerData>> layers_;
};

} // namespace kv
