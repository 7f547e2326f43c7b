/*
 * Reads, writes and frees the file form of a particle effect. Loading hands the effect on only
 * once all of it has been read. Reading and writing go through the header and then the layers in
 * the same order, so a change to one needs the same change in the other.
 */
#include "scene/particle/KvParticleData.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

KvParticleData::~KvParticleData()
{
    release();
}

int32_t KvParticleData::load(DataStream& stream, std::unique_ptr<KvParticleData>& out)
{
    out.reset();
    auto effect = std::make_unique<KvParticleData>();
    const int32_t result = effect->read(stream);
    if (result < 0) {
        effect->release();
        return result;
    }
    out = std::move(effect);
    return result;
}

int32_t KvParticleData::read(DataStream& stream)
{
    release();
    FieldReader in(stream, "KvParticleData");
    name.clear();
    sound.clear();
    in.string16(name).string16(sound)(reserved)(type);
    // The count is checked against the smallest layer the bytes left could
    // hold before any layer is made.
    int32_t count = 0;
    in.count(count, ParticleLayerData::MIN_STREAM_SIZE);
    if (in.failed())
        return in.result();
    layers_.reserve(static_cast<size_t>(count));
    // Stops at the first layer that fails; that layer and those before it stay in the list until
    // release.
    for (int32_t index = 0; index < count && !in.failed(); ++index)
        in.record(addLayer());
    return in.result();
}

int32_t KvParticleData::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.string16(name).string16(sound)(reserved)(type)(static_cast<uint32_t>(layers_.size()));
    for (const auto& each : layers_)
        out.record(*each);
    return out.result();
}

// A second call finds no layers and does nothing, so load may call it before the destructor does.
void KvParticleData::release()
{
    for (const auto& each : layers_)
        each->release();
    layers_.clear();
    layers_.shrink_to_fit();
}

ParticleLayerData& KvParticleData::addLayer()
{
    layers_.push_back(std::make_unique<ParticleLayerData>());
    layers_.back()->init();
    return *layers_.back();
}

} // namespace kv
