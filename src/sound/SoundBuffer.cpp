/*
 * Feeds decoded sound into a device buffer that may be shorter than the sound. A short sound is
 * static and filled once; a longer one streams through the buffer as a ring, each fill decoding
 * into the part the player has left behind. Counters for decoded, written and played bytes run on
 * across laps and decide how much may be written and when the sound is over. The order is
 * allocate, play, repeated fill and check, stop, deallocate. Methods holding the engine lock call
 * others that take it, so one thread must be able to lock it repeatedly.
 */
#include "sound/SoundBuffer.h"

#include "core/log/Logger.h"
#include "platform/audio/AudioDevice.h"
#include "sound/OggSoundData.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/SoundSource.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kv {

using namespace platform;

// Moves around the ring and adds one size to base when a lap completes: with size 1000, position
// 900 and 200 bytes, position becomes 100 and base grows by 1000. A step of exactly one size ends
// where it began, which the position test alone would miss. An empty buffer counts nothing.
void SoundByteCounter::advance(uint32_t bytes)
{
    if (size == 0)
        return;
    const uint32_t old = position;
    position = static_cast<uint32_t>((static_cast<uint64_t>(position) + bytes) % size);
    if (position < old || bytes >= size)
        base += size;
}

// The 3D flag is only a wish at this point; buildDescription settles it from what the channel
// allows.
SoundBuffer::SoundBuffer(SoundContext& context, SoundSource& source, bool want3D)
    : context_(context), source_(source), flags_(want3D ? SOUND_BUFFER_3D : 0)
{
}

SoundBuffer::~SoundBuffer()
{
    if (buffer_)
        logger().error("Can't delete sound buffer [%s]: deallocate first", source_.resourceName().c_str());
}

// Asks the decoder while there is no device buffer yet. Zero becomes 1 because computeWriteRegion
// divides by the result.
uint32_t SoundBuffer::blockAlign() const
{
    const uint32_t block = buffer_ ? buffer_->format().blockAlign : source_.decoder().format().blockAlign;
    return block ? block : 1;
}

void SoundBuffer::markReleased(double gameTime)
{
    flags_ |= SOUND_BUFFER_RELEASED;
    releaseTime_ = gameTime;
}

bool SoundBuffer::buildDescription(BufferDescription& description)
{
    const std::string& name = source_.resourceName();
    const int32_t channel = source_.channel();
    if (channel > SOUND_CHANNEL_VOICE && (flags_ & SOUND_BUFFER_3D))
        return logger().error("Can't create sound buffer [%s]: Stereo source can't played as 3D", name.c_str());
    const SoundChannelInfo* info = soundChannelInfo(channel);
    if (!info)
        return logger().error("Can't allocate sound buffer [%s]: Sound channel is out of bounds", name.c_str());
    OggSoundData& decoder = source_.decoder();
    if (!decoder.ensureFormat())
        return false;
    const WaveFormat& format = decoder.format();
    description.flags = info->bufferFlags | DSBCAPS_LOCSOFTWARE;
    // Holds bytes, not seconds: the byte rate times the channel's buffer length. The rounding
    // below turns 11025 bytes with 2-byte blocks into 11024.
    const auto seconds = static_cast<uint32_t>(format.averageBytesPerSecond * info->bufferSeconds);
    // Whole blocks, so every region written starts and ends on a sample frame.
    description.bufferBytes = seconds / format.blockAlign * format.blockAlign;
    description.format = format;
    if (!(flags_ & SOUND_BUFFER_3D))
        description.flags &= ~(DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
    // The flag follows the final description, so a 3D request on a channel without 3D control
    // becomes an ordinary buffer, and set3D will then refuse it.
    flags_ = (flags_ & ~SOUND_BUFFER_3D) | ((description.flags & DSBCAPS_CTRL3D) ? SOUND_BUFFER_3D : 0);
    const auto pcmSize = static_cast<uint32_t>(std::max(decoder.pcmSize(), 0));
    // With a channel buffer of 352800 bytes, a sound of 100000 gets a buffer of just 100000 and is
    // not streamed. A sound of exactly the channel's size still streams.
    if (description.bufferBytes > pcmSize) {
        description.bufferBytes = pcmSize;
        flags_ &= ~SOUND_BUFFER_STREAMING;
    } else {
        flags_ |= SOUND_BUFFER_STREAMING;
    }
    return true;
}

bool SoundBuffer::allocate()
{
    const std::string& name = source_.resourceName();
    if (buffer_)
        return logger().error("Try to twice allocate sound buffer [%s]", name.c_str());
    if (!context_.device)
        return logger().error("Can't allocate sound buffer [%s]: sound device not initialized", name.c_str());
    BufferDescription description;
    if (!buildDescription(description))
        return false;
    // The counters start from zero and wrap at the buffer's size, so they must be set anew for
    // each allocation.
    decoded_ = {0, 0, description.bufferBytes};
    written_ = decoded_;
    played_ = decoded_;
    const AudioResult result = context_.device->createBuffer(description, buffer_);
    if (!audioSucceeded(result)) {
        buffer_.reset();
        return logger().error("Can't create sound buffer [%s]: DXSound error [%s]", name.c_str(),
                              directSoundErrorText(result));
    }
    length_ = buffer_->bytes();
    complete_ = false;
    if (context_.soundLog)
        logger().info("Allocated sound buffer [%s] for [%i]", name.c_str(), static_cast<int>(length_));
    return reset();
}

bool SoundBuffer::reset()
{
    if (isPlaying())
        return logger().error("Can't reset sound buffer [%s]: Stop first", source_.resourceName().c_str());
    const std::lock_guard lock(context_.engineLock);
    if (buffer_)
        (void)buffer_->setCurrentPosition(0);
    return true;
}

// Stopping comes first because stop needs the device buffer, and it also rewinds the counters for
// a later allocation. The owner must call this before destroying the object; the destructor only
// logs a buffer still held.
bool SoundBuffer::deallocate()
{
    const std::lock_guard lock(context_.engineLock);
    if (isPlaying())
        (void)stop();
    if (!buffer_)
        return logger().error("Can't deallocate sound [%s]: not allocated", source_.resourceName().c_str());
    buffer_.reset();
    complete_ = false;
    if (context_.soundLog)
        logger().info("Deallocated sound buffer [%s]", source_.resourceName().c_str());
    return true;
}

// Duplicates in DirectSound share the original's sample memory, so a streamed buffer is refused:
// two players cannot both refill one ring. complete_ is copied too, which lets the duplicate play
// without decoding again, while the playing and released flags stay with the original.
bool SoundBuffer::duplicate(const SoundBuffer& original)
{
    const std::string& name = source_.resourceName();
    if (!original.buffer_ || !original.isStatic())
        return logger().error("The sound buffer [%s] can't be duplicated", name.c_str());
    if (!context_.device)
        return logger().error("Cant duplicate sound [%s] : can't find sound device", name.c_str());
    const AudioResult result = context_.device->duplicateBuffer(*original.buffer_, buffer_);
    if (!audioSucceeded(result)) {
        buffer_.reset();
        return logger().error("Can't duplicate sound buffer: DSOUND error [%s]", directSoundErrorText(result));
    }
    status_ = original.status_;
    flags_ = original.flags_ & ~(SOUND_BUFFER_PLAYING | SOUND_BUFFER_RELEASED);
    streamTime_ = original.streamTime_;
    decoded_ = original.decoded_;
    written_ = original.written_;
    played_ = original.played_;
    regionOffset_ = original.regionOffset_;
    regionLength_ = original.regionLength_;
    playCursor_ = original.playCursor_;
    writeCursor_ = original.writeCursor_;
    length_ = original.length_;
    complete_ = original.complete_;
    // Silent until its sound sets a volume.
    (void)buffer_->setVolume(DSBVOLUME_MIN);
    return reset();
}

bool SoundBuffer::play(bool loop)
{
    const std::string& name = source_.resourceName();
    if (!buffer_)
        return logger().error("Can't play sound buffer [%s]: allocate first", name.c_str());
    if (isPlaying())
        return logger().error("Can't play sound buffer [%s] twice", name.c_str());
    const std::lock_guard lock(context_.engineLock);
    // A streamed buffer has to loop on the device even for a sound played once, since the data
    // passes through it as a ring. The loop flag keeps what the caller asked for, and check ends
    // the sound by it.
    const bool looping = !isStatic() || loop;
    // A fill that finds nothing to do leaves what the buffer holds.
    (void)fill();
    bool ok = audioSucceeded(buffer_->play(looping ? DSBPLAY_LOOPING : 0));
    flags_ = (flags_ & ~(SOUND_BUFFER_LOOP | SOUND_BUFFER_PLAYING)) | (loop ? SOUND_BUFFER_LOOP : 0) |
             (ok ? SOUND_BUFFER_PLAYING : 0);
    if (!restore(true))
        ok = false;
    return ok;
}

bool SoundBuffer::stop()
{
    if (!buffer_)
        return logger().error("Can't stop sound buffer: allocate first");
    const std::lock_guard lock(context_.engineLock);
    const bool stopped = audioSucceeded(buffer_->stop());
    (void)buffer_->setCurrentPosition(0);
    // The counters and the playing flag are reset even when the device refused to stop, so the
    // next play fills from the start of the buffer.
    streamTime_ = 0.0;
    decoded_.rewind();
    written_.rewind();
    played_.rewind();
    regionOffset_ = 0;
    regionLength_ = 0;
    flags_ &= ~SOUND_BUFFER_PLAYING;
    if (!stopped)
        return false;
    (void)restore(false);
    return true;
}

bool SoundBuffer::setVolume(int32_t hundredthsOfDecibel)
{
    if (!buffer_)
        return logger().error("Can't set volume on sound buffer [%s]: allocate first", source_.resourceName().c_str());
    const std::lock_guard lock(context_.engineLock);
    // A lost buffer is restored and refilled before the volume is sent, and a failed restore
    // leaves the volume unset.
    if (!restore(true))
        return false;
    return audioSucceeded(buffer_->setVolume(hundredthsOfDecibel));
}

bool SoundBuffer::set3D(const Buffer3DParameters& parameters, bool immediate)
{
    if (!buffer_)
        return logger().error("Can't set position of sound buffer [%s]: allocate first",
                              source_.resourceName().c_str());
    if (!is3D())
        return logger().error("Can't set position of sound [%s]: this sound is not 3d", source_.resourceName().c_str());
    // Deferred settings wait in DirectSound until the listener commits them, so many sounds can
    // move in a single recalculation.
    return audioSucceeded(buffer_->set3D(parameters, immediate ? DS3D_IMMEDIATE : DS3D_DEFERRED));
}

bool SoundBuffer::queryStatus()
{
    if (!buffer_)
        return false;
    return audioSucceeded(buffer_->getStatus(status_));
}

// Does nothing to a buffer that is not lost. Restoring brings back the memory but not the samples,
// so playback is rewound and complete_ cleared, which makes even a static buffer decode again.
// stop and restore call each other, and this ends because the second status query no longer
// reports a loss.
bool SoundBuffer::restore(bool refill)
{
    const std::lock_guard lock(context_.engineLock);
    if (!buffer_ || !queryStatus())
        return false;
    if (!(status_ & DSBSTATUS_BUFFERLOST))
        return true;
    const AudioResult result = buffer_->restore();
    if (!audioSucceeded(result)) {
        return logger().error("Can't restore sound buffer [%s]: %s", source_.resourceName().c_str(),
                              directSoundErrorText(result));
    }
    (void)stop();
    streamTime_ = 0.0;
    complete_ = false;
    return refill ? fill() : true;
}

// Finds the stretch of the ring that may be overwritten now. Take size 10000, play cursor 2000,
// write cursor 3000 and 6000 bytes written: free is 2000 - 6000 + 10000 = 6000 and gap is 3000 -
// 6000 + 10000 = 7000. The region then starts at 6000 and spans 6000 less the margin, cut to whole
// blocks, so it may wrap past the end.
bool SoundBuffer::computeWriteRegion()
{
    const int64_t size = length_;
    regionLength_ = 0;
    int64_t start = written_.position;
    // Without a player there is nothing to run into, so the whole buffer is offered; this is how
    // play fills it before starting.
    if (!isPlaying()) {
        regionOffset_ = written_.position;
        regionLength_ = length_;
        return true;
    }
    uint32_t play = 0;
    uint32_t write = 0;
    if (!buffer_ || !audioSucceeded(buffer_->getCurrentPosition(&play, &write)))
        return false;
    if (play > length_)
        play = 0;
    if (write > length_)
        write = 0;
    playCursor_ = play;
    writeCursor_ = write;
    const uint32_t p = play >= length_ ? play - length_ : play;
    // A play cursor behind its last position means a new lap. One lap is counted per call, so a
    // playing stream has to be filled at least once per buffer length.
    if (p < played_.position)
        played_.base += length_;
    played_.position = p;
    int64_t free = static_cast<int64_t>(played_.total()) - static_cast<int64_t>(written_.total()) + size;
    if (free < 0) {
        // The writer lost the player: start again at the write cursor.
        start = write;
        free = size;
    }
    // The margin keeps the writer from running right up to the player. With less room than that
    // the result is false, and fill decodes nothing this time.
    free -= WRITE_MARGIN;
    if (free < 0)
        return false;
    int64_t gap = 0;
    // A writer at or behind the play cursor may go as far as that cursor.
    if (start <= play) {
        gap = play - start;
    } else if (start < write) {
        // Bytes between the play and write cursors are already committed to the device, so the
        // writer skips ahead to the write cursor.
        start = write;
        free = size;
        gap = size;
    } else {
        gap = write - start + size;
    }
    gap -= WRITE_MARGIN;
    int64_t length = std::min(free, gap);
    if (length < 0)
        return false;
    length = std::min(length, size);
    const uint32_t block = blockAlign();
    regionOffset_ = static_cast<uint32_t>(start);
    regionLength_ = static_cast<uint32_t>(length) / block * block;
    return true;
}

bool SoundBuffer::write(uint32_t offset, const uint8_t* bytes, uint32_t length)
{
    const std::string& name = source_.resourceName();
    if (!buffer_)
        return logger().error("Can't lock sound buffer [%s]: Allocate first", name.c_str());
    const std::lock_guard lock(context_.engineLock);
    AudioSpan first;
    AudioSpan second;
    AudioResult result = buffer_->lock(offset, length, first, second);
    // Memory can be lost between any two calls, so the lock is tried once more after restoring.
    if (result == DSERR_BUFFERLOST) {
        (void)buffer_->restore();
        result = buffer_->lock(offset, length, first, second);
    }
    if (!audioSucceeded(result)) {
        // The mark makes the next check rebuild the buffer from scratch.
        markBroken();
        return logger().error("Can't write to sound buffer [%s]: lock or restore failed [%s]", name.c_str(),
                              directSoundErrorText(result));
    }
    std::memcpy(first.bytes, bytes, first.length);
    // The second span exists only when the region wraps: 6000 bytes at offset 8000 of a 10000-byte
    // buffer split into 2000 at the end and 4000 at the start.
    if (second.bytes)
        std::memcpy(second.bytes, bytes + first.length, second.length);
    if (!audioSucceeded(buffer_->unlock(first, second)))
        return logger().error("Can't write to sound buffer [%s]: unlock failed", name.c_str());
    return true;
}

bool SoundBuffer::fill()
{
    if (!buffer_)
        return logger().error("Can't decode OGG [%s] data: Sound buffer not allocated", source_.resourceName().c_str());
    const std::lock_guard lock(context_.engineLock);
    // A filled static buffer needs no more data, so repeated calls cost nothing.
    if (isStatic() && complete_)
        return true;
    if (!computeWriteRegion())
        return false;
    if (!source_.decoder().decode(*this, regionOffset_, regionLength_))
        return false;
    // Set only after decoding succeeded, so a failed fill is tried again by the next call.
    if (isStatic())
        complete_ = true;
    return true;
}

bool SoundBuffer::check()
{
    if (isBroken()) {
        // The broken flag is cleared only when both steps succeed. The rebuilt buffer is not
        // playing.
        if (buffer_ && deallocate() && allocate())
            flags_ &= ~SOUND_BUFFER_BROKEN;
        return true;
    }
    if (!buffer_)
        return false;
    if (!loopRequested()) {
        // A streamed buffer loops on the device and never reports its own end, so it is over once
        // the played total passes the decoded one. A static buffer played once is caught by the
        // device status instead.
        const bool over = decoded_.total() < played_.total() || (queryStatus() && !(status_ & DSBSTATUS_PLAYING));
        if (over && isPlaying())
            (void)stop();
    }
    return true;
}

} // namespace kv
