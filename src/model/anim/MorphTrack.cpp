/*
 * Reads and writes the binary form of a lip-sync track and samples it at a fraction of its length.
 * Both directions use one field order: rate, step, frame count, then the weights frame by frame.
 * Releasing the header drops the frames, after which sampling gives zeros.
 */
#include "model/anim/MorphTrack.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cmath>

namespace kv {

int32_t KvMorphAnimationDataInstance::create(DataStream& stream, std::unique_ptr<KvMorphAnimationDataInstance>& out)
{
    auto created = std::make_unique<KvMorphAnimationDataInstance>();
    const int32_t result = created->read(stream);
    if (result >= 0)
        out = std::move(created);
    return result;
}

int32_t KvMorphAnimationDataInstance::read(DataStream& stream)
{
    FieldReader fields(stream, "morph track");
    double readRate = 0.0;
    double readStep = 0.0;
    int32_t n = 0;
    fields(readRate)(readStep)(n);
    if (fields.failed())
        return fields.result();
    const int64_t left = static_cast<int64_t>(stream.size()) - stream.tell();
    // Checked before the allocation, so a damaged count cannot ask for more memory than the stream
    // could fill. A frame takes 32 bytes, so 100 frames need 3200 left; the 64-bit product cannot
    // overflow.
    if (n <= 0 || static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(MorphFrame)) > left) {
        logger().error("Morph track: invalid frame count %i", n);
        return -1;
    }
    if (!std::isfinite(readRate) || !(readRate > 0.0) || !std::isfinite(readStep)) {
        logger().error("Morph track: invalid rate %f", readRate);
        return -1;
    }
    // Frames are read into a local list, so a stream that fails midway leaves the track as it was.
    std::vector<MorphFrame> read(static_cast<size_t>(n));
    for (MorphFrame& frame : read)
        for (float& weight : frame)
            fields(weight);
    if (fields.failed())
        return fields.result();
    rate = readRate;
    // The stored step is 1 / n by definition; a step from the file that says
    // otherwise would throw the blend between two frames far outside them.
    frameStep = 1.0 / n;
    frames = std::move(read);
    return fields.result();
}

int32_t KvMorphAnimationDataInstance::write(DataStream& stream) const
{
    FieldWriter fields(stream);
    fields(rate)(frameStep)(static_cast<int32_t>(frames.size()));
    for (const MorphFrame& frame : frames)
        for (const float weight : frame)
            fields(weight);
    return fields.result();
}

void KvMorphAnimationDataInstance::evaluate(double e, MorphFrame& out) const
{
    // Written as a negation so that a NaN position also ends in silence.
    if (!(e < 1.0) || frames.empty()) {
        out.fill(0.0f);
        return;
    }
    e = std::max(e, 0.0);
    const int32_t n = static_cast<int32_t>(frames.size());
    const double position = e * n;
    const int32_t i0 = static_cast<int32_t>(std::min(position, static_cast<double>(n - 1)));
    const int32_t i1 = std::min(i0 + 1, n - 1);
    // With 4 frames and e = 0.375 the position is 1.5, so frames 1 and 2 are blended with f = 4 *
    // (0.375 - 0.25) = 0.5. In the last quarter both indices are 3, and the last frame is held.
    const double f = n * (e - frameStep * i0);
    const MorphFrame& a = frames[static_cast<size_t>(i0)];
    const MorphFrame& b = frames[static_cast<size_t>(i1)];
    for (size_t c = 0; c < MORPH_CHANNEL_COUNT; ++c)
        out[c] = static_cast<float>((1.0 - f) * a[c] + f * b[c]);
}

void KvMorphAnimationDataInstance::releaseHeader(const char* name)
{
    (void)name;
    frames.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    frames.shrink_to_fit();
}

} // namespace kv
