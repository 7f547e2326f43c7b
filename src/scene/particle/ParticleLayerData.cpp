/*
 * Moves a layer record between its stream form and the blocks held in memory. Each fixed block has
 * one visitor template naming its fields in layout order, and the reader, the writer and a
 * compile-time size counter all pass through it. read and write call these visitors in the same
 * stream order, which is not the order of the record's offsets. read then refuses values the
 * simulation could not step and raises frame counts that are too small. A change to a block's
 * fields must be made in both its struct and its visitor.
 */
#include "scene/particle/ParticleLayerData.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// The largest period, frame rate, time scale or size multiplier a layer may
// store.
constexpr float LAYER_VALUE_LIMIT = 1.0e6f;

constexpr const char* LAYER_RECORD_NAME = "ParticleLayerData";

// Fixed blocks move field by field in their layout's order; the visitors
// below serve the reader, the writer and the size check alike.
template <typename Io, typename Bytes>
constexpr void layerOpaque(Io& io, Bytes& bytes)
{
    io.bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A curve is 100 doubles, so it moves 800 bytes.
template <typename Io, typename Curve>
constexpr void layerCurve(Io& io, Curve& curve)
{
    for (auto& sample : curve)
        io(sample);
}

// P is deduced as const for writing and counting and as non-const for reading, which lets one
// field list serve all three.
template <typename Io, typename P>
constexpr void particleParameterFields(Io& io, P& p)
{
    // The whole buffer moves, including the bytes after the terminator; read checks the terminator
    // afterwards.
    io.bytes(p.name, ParticleLayerParameters::NAME_CAPACITY);
    io(p.boxMin)(p.boxMax)(p.innerRadius)(p.outerRadius)(p.shape);
    layerOpaque(io, p.reserved164);
    io(p.emitterOffset);
    layerOpaque(io, p.reserved180);
    // Three curves take 2,400 bytes, from offset 184 up to jitter at 2,584.
    for (auto* curve : {&p.velocityX, &p.velocityY, &p.velocityZ})
        layerCurve(io, *curve);
    io(p.jitter);
    layerOpaque(io, p.reserved2596);
    // Nine curves take 7,200 bytes, from 2,600 up to periodBase at 9,800. The reserved ones must
    // stay in their places, or the curves after them would be read from the wrong bytes.
    for (auto* curve : {&p.speedA, &p.speedB, &p.reservedSpeed, &p.lifeA, &p.lifeB, &p.reservedLife, &p.emissionA,
             &p.emissionB, &p.reservedEmission})
        layerCurve(io, *curve);
    io(p.periodBase)(p.periodVariance)(p.loop);
    // The loop byte and these seven fill 9,808 to 9,815, so the doubles that follow start at
    // 9,816, a multiple of eight, without padding.
    layerOpaque(io, p.reserved9809);
    for (auto* curve : {&p.sizeFactorA, &p.sizeFactorB, &p.reservedSizeFactor, &p.rotationFactorA,
             &p.rotationFactorB, &p.reservedRotationFactor})
        layerCurve(io, *curve);
    io.bytes(p.reservedName, ParticleLayerParameters::NAME_CAPACITY);
    io(p.gravity)(p.drag);
    layerOpaque(io, p.reserved14752);
    io(p.dragMode)(p.frameRateMin)(p.frameRateMax)(p.randomStartFrame)(p.randomFrameDirection);
    layerOpaque(io, p.reserved14774);
    io(p.frameMode)(p.rotationOffsetMin)(p.rotationOffsetMax)(p.randomRotationDirection)(p.randomFlipH)(
        p.randomFlipV)(p.reserved14791);
    // Fifteen curves take 12,000 bytes, from 14,792 up to velocityStretch at 26,792.
    for (auto* curve : {&p.size, &p.reservedSize1, &p.reservedSize2, &p.rotation, &p.reservedRotation1,
             &p.reservedRotation2, &p.red, &p.green, &p.blue, &p.alpha, &p.reservedColour1, &p.reservedColour2,
             &p.stretch, &p.reservedStretch1, &p.reservedStretch2})
        layerCurve(io, *curve);
    io(p.velocityStretch);
    layerOpaque(io, p.reserved26793);
}

template <typename Io, typename L>
constexpr void particleLimitFields(Io& io, L& l)
{
    io(l.timeScale);
    layerOpaque(io, l.reserved28260);
    io(l.drawOrder)(l.minDetails)(l.sizeMultiplier);
    layerOpaque(io, l.reserved28276);
    io(l.maxPoints)(l.replaceMethod)(l.killBoxMode);
    layerOpaque(io, l.reserved28296);
    io(l.killBoxMin)(l.killBoxMax);
    layerOpaque(io, l.reserved28324);
    io(l.worldPoints);
    layerOpaque(io, l.reserved28333);
}

template <typename Io, typename F>
constexpr void particleFrameFields(Io& io, F& f)
{
    io(f.orientationMode)(f.reserved28340);
    layerOpaque(io, f.reserved28341);
    io(f.frameCount)(f.reserved28348)(f.rowHeight)(f.columns)(f.reserved28360)(f.columnWidth)(f.cameraOffset)(
        f.reserved28372);
    layerOpaque(io, f.reserved28373);
}

// Adds up the stored size of the fields a visitor moves: with the sizes of
// the blocks it shows that every byte of a block is moved once, with no
// padding between.
struct LayerSizeCounter {
    int32_t size = 0;
    // Only the type of the argument matters. Returning the counter allows the same chained calls
    // as the reader and writer.
    template <typename T>
    constexpr LayerSizeCounter& operator()(const T&)
    {
        size += static_cast<int32_t>(sizeof(T));
        return *this;
    }
    constexpr LayerSizeCounter& bytes(const void*, int32_t n)
    {
        size += n;
        return *this;
    }
};

constexpr int32_t storedParameterBytes()
{
    LayerSizeCounter counter;
    // The zeroed block only gives the visitor something to walk; its values do not affect the sum.
    const ParticleLayerParameters block {};
    particleParameterFields(counter, block);
    return counter.size;
}
constexpr int32_t storedLimitBytes()
{
    LayerSizeCounter counter;
    const ParticleLayerLimits block {};
    particleLimitFields(counter, block);
    return counter.size;
}
constexpr int32_t storedFrameBytes()
{
    LayerSizeCounter counter;
    const ParticleLayerFrames block {};
    particleFrameFields(counter, block);
    return counter.size;
}
// A field left out of a visitor makes its sum fall short and stops the build. Two fields of equal
// size in swapped order would still pass, so the order has to be kept by hand.
static_assert(storedParameterBytes() == sizeof(ParticleLayerParameters));
static_assert(storedLimitBytes() == sizeof(ParticleLayerLimits));
static_assert(storedFrameBytes() == sizeof(ParticleLayerFrames));
// The blocks and the fields between them fill the authoring tool's layout.
static_assert(ParticleLayerData::MATERIAL_OFFSET == sizeof(ParticleLayerParameters));
// Each sum must land on the start of the next part, here 26,800 + 1,300 = 28,100.
static_assert(ParticleLayerData::MATERIAL_OFFSET + ParticleLayerData::MATERIAL_RECORD_SIZE ==
              ParticleLayerData::COLOUR_OFFSET);
// The colour's 16 bytes and the three mode words' 12 give 28,100 + 28 = 28,128.
static_assert(ParticleLayerData::COLOUR_OFFSET + 16 + 3 * 4 == ParticleLayerData::RESERVED_TEXT_OFFSET);
// The layout gives the reserved text a fixed 128 bytes, 28,128 to 28,255, although the stream
// stores only its length and characters.
static_assert(ParticleLayerData::RESERVED_TEXT_OFFSET + ParticleLayerParameters::NAME_CAPACITY ==
              ParticleLayerLimits::RECORD_OFFSET);
// 28,256 + 80 = 28,336, and the 40 bytes of the frames block then end the record at 28,376.
static_assert(ParticleLayerLimits::RECORD_OFFSET + sizeof(ParticleLayerLimits) == ParticleLayerFrames::RECORD_OFFSET);
static_assert(ParticleLayerFrames::RECORD_OFFSET + sizeof(ParticleLayerFrames) == ParticleLayerData::RECORD_SIZE);

// Every field of a material block 0.
MaterialBlock zeroParticleMaterialBlock()
{
    // Each field is assigned by name, so the result does not rest on MaterialBlock's own initial
    // values. A field added there needs a line here too.
    MaterialBlock block;
    block.type = 0;
    block.lightGroup = 0;
    block.flags = 0;
    block.environmentColour = {};
    block.specularColour = {};
    block.gloss = 0.0f;
    block.renderLayer = 0;
    block.alphaTest = 0;
    block.reserved1 = {};
    block.opacity = 0.0f;
    block.alphaBlend = 0;
    block.reserved2 = {};
    block.drawKind = 0;
    block.alphaTestKind = 0;
    block.blendKind = 0;
    block.tt3Scalar = 0.0f;
    block.modelMaximum = 0;
    block.scaleA = 0.0f;
    block.scaleB = 0.0f;
    block.unused84 = {};
    block.unused96 = 0;
    block.angle1 = 0.0f;
    block.angle2 = 0.0f;
    block.strength1 = 0.0f;
    block.strength2 = 0.0f;
    return block;
}

bool layerNameTerminated(const char (&name)[ParticleLayerParameters::NAME_CAPACITY])
{
    // The array reference keeps the size at 128, so the search never leaves the buffer. A name of
    // 127 characters and a zero passes; 128 characters without one fail.
    return std::memchr(name, 0, sizeof name) != nullptr;
}

} // namespace

ParticleLayerData::ParticleLayerData()
    : parameters {}, frames {}, colour {}, modeWord1(0), modeWord0(0), modeWord2(0), limits {}
{
    material.block = zeroParticleMaterialBlock();
}

void ParticleLayerData::init()
{
    // Only the terminator is set. The other 127 bytes keep what they held, which is why init
    // expects a record that is otherwise zero.
    parameters.name[0] = '\0';
    parameters.reservedName[0] = '\0';
    reservedText.clear();
    // The seven words from the material's byte 8 on: its flags and colours.
    material.block.flags = 0;
    material.block.environmentColour = {};
    material.block.specularColour = {};
    for (TextureRef& source : material.sources)
        source.clear();
    colour = {};
    frames.orientationMode = 0;
    frames.reserved28340 = 1;
    // One row and one column are also the least that read lets through.
    frames.frameCount = 1;
    frames.reserved28348 = 1;
    frames.columns = 1;
    frames.reserved28360 = 1;
    frames.cameraOffset = 0.0f;
    frames.reserved28372 = 0;
}

int32_t ParticleLayerData::read(DataStream& stream)
{
    FieldReader in(stream, LAYER_RECORD_NAME);
    particleParameterFields(in, parameters);
    // Stops before the names are examined, as a failed read may not have filled them.
    if (in.failed())
        return in.result();
    // This must come before the range check below, whose message prints the name as a C string.
    if (!layerNameTerminated(parameters.name) || !layerNameTerminated(parameters.reservedName)) {
        logger().error("Can't read %s: a name of more than %d characters", LAYER_RECORD_NAME,
                       ParticleLayerParameters::NAME_CAPACITY - 1);
        return -1;
    }
    reservedText.clear();
    in.string16(reservedText);
    // The frames come before the limits in the stream, though they lie after them in the record.
    particleFrameFields(in, frames);
    in.record(material);
    for (float& value : colour)
        in(value);
    in(modeWord1)(modeWord0)(modeWord2);
    particleLimitFields(in, limits);
    // The values are judged only once the whole record has been read.
    if (in.failed())
        return in.result();
    // The simulation steps frames by their rate until they wrap, cycles by
    // their period and sizes its points by the cap: values it could never
    // step (a frame rate of 1e30 never wraps) are refused.
    const auto steppable = [](float value) { return std::isfinite(value) && std::fabs(value) <= LAYER_VALUE_LIMIT; };
    // A negative time scale turns the sub-steps backwards: they would never
    // use up a frame.
    if (!steppable(parameters.periodBase) || !steppable(parameters.periodVariance) ||
        !steppable(parameters.frameRateMin) || !steppable(parameters.frameRateMax) || !steppable(limits.timeScale) ||
        limits.timeScale < 0.0f || !steppable(limits.sizeMultiplier) || limits.maxPoints < 0) {
        // The limit itself passes: a frame rate of 1,000,000 is accepted, 1,000,001 is not. A time
        // scale or point limit of 0 passes too, while NaN and infinity are refused. The fields
        // keep the values read even when the record is refused.
        logger().error("Can't read %s [%s]: a period, frame rate, time scale or size beyond %g, a negative time scale, or a point limit of %d",
                       LAYER_RECORD_NAME, parameters.name, static_cast<double>(LAYER_VALUE_LIMIT), limits.maxPoints);
        return -1;
    }
    // Corrected instead of refused: a stored 0 or -3 becomes 1, and writing the record again
    // stores that 1.
    if (frames.frameCount < 1)
        frames.frameCount = 1;
    if (frames.columns < 1)
        frames.columns = 1;
    return in.result();
}

// Has to match read call for call, since the stream carries no field names or offsets to realign
// by. Values are written as they stand, without read's checks.
int32_t ParticleLayerData::write(DataStream& stream) const
{
    FieldWriter out(stream);
    particleParameterFields(out, parameters);
    out.string16(reservedText);
    particleFrameFields(out, frames);
    out.record(material);
    for (const float value : colour)
        out(value);
    out(modeWord1)(modeWord0)(modeWord2);
    particleLimitFields(out, limits);
    return out.result();
}

void ParticleLayerData::release()
{
    // Only the textures are let go; the names, curves and other fields stay readable.
    for (TextureRef& source : material.sources)
        source.release(true);
}

void setParticleLayerName(char (&name)[ParticleLayerParameters::NAME_CAPACITY], const char* text)
{
    // One byte is kept for the terminator: a text of 200 characters is cut to 127. The text must
    // not be null.
    const size_t length = std::min(std::strlen(text), sizeof name - 1);
    std::memcpy(name, text, length);
    // Zeroes the whole tail, because write stores all 128 bytes and an earlier, longer name would
    // otherwise go with them. A 5-character name is followed by 123 zeros.
    std::memset(name + length, 0, sizeof name - length);
}

} // namespace kv
