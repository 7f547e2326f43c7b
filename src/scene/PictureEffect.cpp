/*
 * Saves and loads a picture effect as a fixed-size record and keeps its name zero-terminated in a
 * fixed array. The record carries no field tags, so write and read must visit the same fields and
 * gaps in the same order. Both share the ramp layout of the two helpers.
 */
#include "scene/PictureEffect.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// The in-memory form of a ramp: the rate, its three floats, then the gap
// that aligns the next double.
void writeEffectRamp(FieldWriter& out, const BlenderFade& fade)
{
    out(fade.rate)(fade.exponent)(fade.from)(fade.to)(uint32_t{0});
}

void readEffectRamp(FieldReader& in, BlenderFade& fade)
{
    uint32_t gap = 0;
    in(fade.rate)(fade.exponent)(fade.from)(fade.to)(gap);
}

} // namespace

std::string PictureEffect::nameText() const
{
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

void PictureEffect::setName(const std::string& text)
{
    // Clearing first leaves no tail of a longer old name; at most 127 characters follow, so the
    // last byte stays zero.
    name.fill('\0');
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size() - 1));
}

int32_t PictureEffect::write(DataStream& stream) const
{
    static constexpr uint8_t gap[3] = {0, 0, 0};
    FieldWriter out(stream);
    out(envelope.weight)(envelope.running).bytes(gap, 3);
    writeEffectRamp(out, envelope.fadeIn);
    writeEffectRamp(out, envelope.fadeOut);
    // The head (8) and two ramps (48) end at byte 56; 24 + 12 + 4 more reach 96.
    out(envelope.start)(envelope.finish)(envelope.time)(envelope.low)(envelope.high)(envelope.curve)(uint32_t{0});
    out.bytes(name.data(), NAME_SIZE);
    return out.result();
}

int32_t PictureEffect::read(DataStream& stream)
{
    // Filled apart from this object, so a stream that fails halfway leaves the old values whole.
    PictureEffect loaded;
    uint8_t gap[3] = {};
    uint32_t tail = 0;
    FieldReader in(stream, "picture effect");
    in(loaded.envelope.weight)(loaded.envelope.running).bytes(gap, 3);
    readEffectRamp(in, loaded.envelope.fadeIn);
    readEffectRamp(in, loaded.envelope.fadeOut);
    in(loaded.envelope.start)(loaded.envelope.finish)(loaded.envelope.time)(loaded.envelope.low)(loaded.envelope.high)(
        loaded.envelope.curve)(tail);
    in.bytes(loaded.name.data(), NAME_SIZE);
    if (in.failed())
        return in.result();
    loaded.name.back() = '\0';
    *this = loaded;
    return in.result();
}

} // namespace kv
