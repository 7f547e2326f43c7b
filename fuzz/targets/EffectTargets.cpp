// Particle effects (.effect): the effect header and its layer records. What
// was read keeps the promises the particles rely on (names end inside their
// buffers, at least one frame row and one column), and is written again: a
// written effect reads back to the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "scene/particle/KvParticleData.h"

#include <cstring>
#include <memory>

namespace kv::fuzz {

namespace {

bool effectLayerKeepsItsPromises(const ParticleLayerData& layer)
{
    const ParticleLayerParameters& p = layer.parameters;
    return std::memchr(p.name, 0, sizeof p.name) && std::memchr(p.reservedName, 0, sizeof p.reservedName) &&
           layer.reservedText.size() <= 127 && layer.frames.frameCount >= 1 && layer.frames.columns >= 1;
}

} // namespace

void fuzzEffectFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvParticleData> effect;
    if (KvParticleData::load(stream, effect) < 0 || !effect)
        return;
    if (effect->name.size() > 127 || effect->sound.size() > 127)
        __builtin_trap();
    for (int32_t i = 0; i < effect->layerCount(); ++i)
        if (!effectLayerKeepsItsPromises(effect->layer(i)))
            __builtin_trap();

    MemoryStream written;
    if (effect->write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    std::unique_ptr<KvParticleData> again;
    if (KvParticleData::load(written, again) < 0 || !again || again->layerCount() != effect->layerCount())
        __builtin_trap();
    MemoryStream rewritten;
    if (again->write(rewritten) < 0 || rewritten.size() != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
}

int32_t writeEffectSeed(DataStream& out)
{
    KvParticleData effect;
    effect.name = "harbour_fire";
    effect.sound = "fire_crackle";
    effect.type = PARTICLE_EFFECT_SYSTEM;
    ParticleLayerData& flames = effect.addLayer();
    setParticleLayerName(flames.parameters.name, "flames");
    flames.parameters.lifeA.fill(1.5);
    flames.parameters.emissionA[99] = 20.0;
    flames.frames.frameCount = 4;
    flames.frames.columns = 2;
    flames.reservedText = "kept";
    flames.material.sources[MATERIAL_SOURCE_DIFFUSE].setup("fire", TextureRef::KIND_2D, 1, 1, 0);
    ParticleLayerData& smoke = effect.addLayer();
    setParticleLayerName(smoke.parameters.name, "smoke");
    smoke.limits.maxPoints = 200;
    return effect.write(out);
}

} // namespace kv::fuzz
