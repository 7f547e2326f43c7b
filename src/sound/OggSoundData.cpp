/*
 * Turns one Vorbis file into PCM for the sound buffers. Opening maps the file as a view, checks
 * its headers, starts vorbisfile on callbacks that read the view at readPosition_, and works out
 * the wave format at once or leaves it to ensureFormat. Decoding moves the decoder to the asking
 * buffer's stream time, fills scratch_ and hands it over. isOpen tests the view alone, so the view
 * is mapped before the decoder starts and dropped after it is cleared. Decoder and scratch_ are
 * shared by all buffers, so decode calls on one object must not overlap.
 */
#include "sound/OggSoundData.h"

#include "core/log/Logger.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/VorbisHeaderCheck.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kv {

using namespace platform;

namespace {

constexpr uint16_t DECODED_BITS = 16;

} // namespace

OggSoundData::OggSoundData(SoundContext& context, const std::string& resourceName, int32_t channel)
    : context_(context), resourceName_(resourceName), channel_(channel)
{
}

OggSoundData::~OggSoundData()
{
    if (isOpen()) {
        logger().error("Expected release call for OGG sound data [%s]", resourceName_.c_str());
        (void)close();
    }
}

const char* OggSoundData::oggErrorText(int code)
{
    switch (code) {
    case OV_EREAD: return "OV_EREAD:A read from media returned an error.";
    case OV_EFAULT: return "OV_EFAULT:Internal logic fault; indicates a bug or heap/stack corruption.";
    case OV_ENOTVORBIS: return "OV_ENOTVORBIS:Bitstream does not contain any Vorbis data.";
    case OV_EBADHEADER: return "OV_EBADHEADER:Invalid Vorbis bitstream header.";
    case OV_EVERSION: return "OV_EVERSION:Vorbis version mismatch";
    default: return "Unknown OGG Error";
    }
}

bool OggSoundData::mapFile()
{
    unmapFile();
    const SoundChannelInfo* info = soundChannelInfo(channel_);
    const char* folder = info ? info->folder : "";
    if (!context_.resources)
        return logger().error("Missed sound [%s.%s] from channel %s", resourceName_.c_str(), "ogg", folder);
    const PackageFileId id = context_.resources->find(".ogg", resourceName_, folder);
    if (id == NO_PACKAGE_FILE)
        return logger().error("Missed sound [%s.%s] from channel %s", resourceName_.c_str(), "ogg", folder);
    if (!context_.resources->openView(id, view_))
        return logger().error("Can't open map to OGG sound [%s.%s] from channel %s", resourceName_.c_str(), "ogg",
                              folder);
    readPosition_ = 0;
    return true;
}

void OggSoundData::unmapFile()
{
    if (view_.open() && context_.resources)
        (void)context_.resources->closeView(view_);
    readPosition_ = 0;
}

size_t OggSoundData::readCallback(void* destination, size_t size, size_t count, void* source)
{
    auto* self = static_cast<OggSoundData*>(source);
    if (!self->isOpen()) {
        logger().error("Can't read OGG sound data [%s]: open first", self->resourceName_.c_str());
        return 0;
    }
    const int64_t left = self->view_.size() - self->readPosition_;
    if (left <= 0 || size == 0)
        return 0;
    // Copies at most what the view has left: with 10 bytes left, a request for 1 x 8500 copies 10
    // and returns 10. The next call returns 0, which vorbisfile takes as the end of the data.
    const size_t bytes = std::min(static_cast<size_t>(left), size * count);
    std::memcpy(destination, self->view_.bytes() + self->readPosition_, bytes);
    self->readPosition_ += static_cast<int64_t>(bytes);
    return bytes / size;
}

// Returns 0 on success and -1 on refusal, as fseek would. The end itself is a legal target:
// vorbisfile seeks there and asks tellCallback for the file's size while it opens.
int OggSoundData::seekCallback(void* source, ogg_int64_t offset, int origin)
{
    auto* self = static_cast<OggSoundData*>(source);
    if (!self->isOpen()) {
        logger().error("Can't read OGG sound data [%s]: open first", self->resourceName_.c_str());
        return -1;
    }
    int64_t base = 0;
    if (origin == SEEK_CUR)
        base = self->readPosition_;
    else if (origin == SEEK_END)
        base = self->view_.size();
    else if (origin != SEEK_SET)
        return -1;
    const int64_t target = base + offset;
    // A seek outside the view is refused; reading never leaves it.
    if (target < 0 || target > self->view_.size())
        return -1;
    self->readPosition_ = target;
    return 0;
}

// ov_clear calls this, but the view is not the decoder's to close: unmapFile does that afterwards.
int OggSoundData::closeCallback(void*)
{
    return 1;
}

long OggSoundData::tellCallback(void* source)
{
    auto* self = static_cast<OggSoundData*>(source);
    if (!self->isOpen()) {
        logger().error("Can't read OGG sound data [%s]: open first", self->resourceName_.c_str());
        return 0;
    }
    return static_cast<long>(self->readPosition_);
}

bool OggSoundData::openVorbis()
{
    if (!isOpen())
        return logger().error("Can't open OGG sound data [%s]", resourceName_.c_str());
    readPosition_ = 0;
    // What the decoder would take on trust is checked first: one changed
    // byte in a setup header must not take the game down while it plays.
    const std::string fault = checkVorbisHeaders({view_.bytes(), static_cast<size_t>(view_.size())});
    if (!fault.empty())
        return logger().error("Sound [%s] refused: %s", resourceName_.c_str(), fault.c_str());
    const ov_callbacks callbacks{&readCallback, &seekCallback, &closeCallback, &tellCallback};
    const int result = ov_open_callbacks(this, &vorbis_, nullptr, 0, callbacks);
    if (result != 0) {
        return logger().error("Can't open VORBIS OGG data [%s]: %s", resourceName_.c_str(),
                              oggErrorText(result));
    }
    // A chained sound plays in its first link's format: a later link of
    // another rate or channel count would play too fast, too slow or garbled.
    const vorbis_info* first = ov_info(&vorbis_, 0);
    // With links of 44100, 44100 and 48000 Hz the sound is refused at link 2, since the buffers
    // get a single format for the whole sound.
    for (long link = 1; first && link < ov_streams(&vorbis_); ++link) {
        const vorbis_info* info = ov_info(&vorbis_, static_cast<int>(link));
        if (!info || info->channels != first->channels || info->rate != first->rate) {
            logger().error("Sound [%s] refused: link %ld has %d channels at %ld Hz, the first %d channels at %ld Hz",
                           resourceName_.c_str(), link, info ? info->channels : 0, info ? info->rate : 0L,
                           first->channels, first->rate);
            (void)ov_clear(&vorbis_);
            return false;
        }
    }
    return true;
}

bool OggSoundData::open(bool monoRequired)
{
    if (isOpen())
        return logger().error("OGG Sound data [%s] already initialized", resourceName_.c_str());
    if (!mapFile())
        return logger().error("Can't load OGG [%s]", resourceName_.c_str());
    // The view alone is left to undo: no decoder is running after openVorbis fails.
    if (!openVorbis()) {
        unmapFile();
        return logger().error("Can't open OGG Sound data [%s]", resourceName_.c_str());
    }
    duration_ = ov_time_total(&vorbis_, -1);
    if (duration_ < 0.0)
        duration_ = 0.0;
    monoRequired_ = monoRequired;
    // With no device or a master volume of 0 the format waits for ensureFormat, so a stereo file
    // that must be mono is not refused yet at this point.
    if (context_.device && context_.masterProduct() != 0.0f)
        return computeFormat();
    return true;
}

// Fills format_, rateDivisor_ and pcmSize_ from the stream. format_ is emptied first, so that
// ensureFormat does not take an old format for a valid one. A refusal also closes the decoder,
// which leaves the caller nothing to release.
bool OggSoundData::computeFormat()
{
    format_ = {};
    const vorbis_info* info = ov_info(&vorbis_, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 ||
        info->rate > static_cast<long>(AUDIO_MAX_SAMPLE_RATE)) {
        (void)close();
        return logger().error("Can't open OGG Sound data [%s]", resourceName_.c_str());
    }
    if (info->channels > 1 && monoRequired_) {
        (void)close();
        return logger().error("Cannot play multichannel with OGG 3D fx data [%s]: ", resourceName_.c_str());
    }
    const auto channels = static_cast<uint16_t>(info->channels);
    const auto rate = static_cast<uint32_t>(info->rate);
    // A file above the quality rate keeps its own rate: the device resamples it.
    rateDivisor_ = rate > context_.qualityRate ? static_cast<int32_t>(rate / context_.qualityRate) : 0;
    // Bytes in one frame: 2 channels x 16 / 8 = 4, so 44100 Hz stereo needs 44100 x 4 = 176400
    // bytes a second.
    const auto block = static_cast<uint16_t>(channels * DECODED_BITS / 8);
    format_ = {WAVE_FORMAT_PCM, channels, rate, rate * block, block, DECODED_BITS};
    const ogg_int64_t frames = ov_pcm_total(&vorbis_, -1);
    // A negative total is an error code and counts as 0 bytes. The bound below keeps pcmSize_ in
    // 32 bits: at 176400 bytes a second it is reached after nearly 3 hours 23 minutes.
    const int64_t bytes = frames > 0 ? frames * block : 0;
    if (bytes > INT32_MAX) {
        (void)close();
        return logger().error("Can't open OGG Sound data [%s]", resourceName_.c_str());
    }
    pcmSize_ = static_cast<int32_t>(bytes);
    return true;
}

bool OggSoundData::ensureFormat()
{
    if (format_.formatTag != 0)
        return true;
    if (!isOpen())
        return logger().error("OGG Sound data [%s] not allocate", resourceName_.c_str());
    return computeFormat();
}

bool OggSoundData::close()
{
    if (!isOpen())
        return logger().error("Can't release not-initialized OGG data [%s]", resourceName_.c_str());
    bool result = true;
    if (ov_clear(&vorbis_) != 0)
        result = logger().error("Fail to call ov_clear for OGG soud data [%s]", resourceName_.c_str());
    unmapFile();
    return result;
}

bool OggSoundData::relink()
{
    const bool mono = monoRequired_;
    if ((isOpen() && !close()) || !open(mono))
        return logger().error("Can't relink sound [%s] source", resourceName_.c_str());
    return true;
}

// A successful call hands over exactly `length` bytes, silence included. The failures inside the
// loop return before the write at the end, so a half-filled scratch_ does not reach the ring.
bool OggSoundData::decode(SoundBuffer& buffer, uint32_t offset, uint32_t length)
{
    if (!isOpen())
        return logger().error("OGG Sound data [%s] not allocate", resourceName_.c_str());
    if (length == 0)
        return true;
    if (scratch_.size() < length) {
        try {
            scratch_.assign(length, 0);
        } catch (const std::bad_alloc&) {
            return logger().error("Cannot allocate temporary sound buffer");
        }
    }
    // Another playback may have used the decoder since this buffer's last turn. A seek is costly,
    // so it is done only when the positions differ.
    if (ov_time_tell(&vorbis_) != buffer.streamTime())
        (void)ov_time_seek(&vorbis_, buffer.streamTime());
    uint32_t done = 0;
    int relinks = 0;
    bool rewound = false;
    while (done < length) {
        int bitstream = 0;
        // ov_read returns one decoded piece at a time, often far less than asked, hence the loop.
        // The arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples.
        const long r = ov_read(&vorbis_, reinterpret_cast<char*>(scratch_.data() + done),
                               static_cast<int>(length - done), 0, 2, 1, &bitstream);
        if (r == OV_HOLE) {
            buffer.markBroken();
            return logger().error("OGG Sound data interrupt for [%s]", resourceName_.c_str());
        }
        if (r == OV_EBADLINK) {
            // Five reopenings are allowed in one call; the sixth bad link, or a failed reopening,
            // gives the buffer up.
            if (++relinks > 5 || !relink()) {
                buffer.markBroken();
                return logger().error("OGG Sound has INVALID STREAM for [%s]", resourceName_.c_str());
            }
            (void)ov_time_seek(&vorbis_, buffer.streamTime());
            continue;
        }
        if (r < 0) {
            // Any other failure ends the buffer rather than looping on it.
            buffer.markBroken();
            return logger().error("OGG Sound data interrupt for [%s]", resourceName_.c_str());
        }
        if (r == 0) {
            // A loop goes back to the start, unless the start has nothing either.
            if (buffer.loopRequested() && !rewound) {
                // Stays set until some data arrives. Two ends in a row mean the sound is empty,
                // and without this flag a loop over it would never finish.
                rewound = true;
                if (ov_time_seek(&vorbis_, 0.0) != 0) {
                    buffer.markBroken();
                    return logger().error("OGG Sound data interrupt for [%s]", resourceName_.c_str());
                }
                continue;
            }
            // Silence counts as written but not as decoded. If 17640 bytes are asked for and the
            // file ends after 4000, rest is 13640: written grows by 17640 in all, decoded by 4000.
            const uint32_t rest = length - done;
            std::memset(scratch_.data() + done, format_.bitsPerSample == 8 ? 0x80 : 0, rest);
            buffer.advanceWritten(rest);
            break;
        }
        rewound = false;
        const auto bytes = static_cast<uint32_t>(r);
        buffer.advanceWritten(bytes);
        buffer.advanceDecoded(bytes);
        done += bytes;
    }
    // Saved for this buffer's next call, which compares it with the decoder's place to see whether
    // a seek is needed.
    buffer.setStreamTime(ov_time_tell(&vorbis_));
    return buffer.write(offset, scratch_.data(), length);
}

} // namespace kv
