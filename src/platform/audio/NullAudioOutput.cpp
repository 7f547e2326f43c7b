/*
 * Stands in for a sound card by calling the source's mix() on the caller's own thread whenever
 * frames are pulled.
 */
#include "platform/audio/NullAudioOutput.h"

#include <algorithm>
#include <cmath>

namespace kv::platform {

bool NullAudioOutput::start(uint32_t rate, AudioMixSource& source)
{
    rate_ = rate;
    source_ = &source;
    return true;
}

std::vector<int16_t> NullAudioOutput::pull(uint32_t frameCount)
{
    std::vector<int16_t> frames;
    if (!source_)
        return frames;
    frames.resize(static_cast<size_t>(frameCount) * 2);
    for (uint32_t done = 0; done < frameCount;) {
        // With a period of 512, a pull of 1200 frames mixes 512, 512 and 176.
        const uint32_t count = std::min(periodFrames_, frameCount - done);
        source_->mix(frames.data() + static_cast<size_t>(done) * 2, count);
        done += count;
    }
    return frames;
}

std::vector<int16_t> NullAudioOutput::pullSeconds(double seconds)
{
    // Rounds to the nearest frame: 0.01 seconds at 44100 Hz is 441.
    return pull(static_cast<uint32_t>(std::lround(seconds * rate_)));
}

AudioResult createNullAudioDevice(std::unique_ptr<AudioDevice>& device)
{
    device = std::make_unique<AudioDevice>(std::make_unique<NullAudioOutput>());
    return DS_OK;
}

} // namespace kv::platform
