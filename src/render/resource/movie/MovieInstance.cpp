/*
 * Carries one movie from its resource entry to its texture. The frame step enters at play, which
 * starts the movie on demand through start and allocate; update then asks the decoder whether a
 * frame is due, showNextFrame decodes and copies it, and checkEnd stops or rewinds at the end of
 * the stream. allocate sets data_ and MOVIE_ALLOCATED together and deallocate clears both. The
 * decoder lives in the entry's data, so its clock, pause and position are common to the instances
 * that share the movie.
 */
#include "render/resource/movie/MovieInstance.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/time/CurrentTime.h"
#include "platform/gfx/GfxDevice.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/resource/movie/MovieSoundHost.h"
#include "render/resource/movie/MovieTheoraData.h"
#include "render/resource/texture/DXTextureHandler.h"

#include <algorithm>

namespace kv {

// The name is cut to its first 127 characters, and the companion sound is looked up by this cut
// name; messages that need the full name take it from the entry.
MovieInstance::MovieInstance(MovieDataManager& manager, DXTextureHandler& handler, ResourceEntry& entry,
                             const std::string& name)
    : manager_(manager), handler_(handler), entry_(entry), name_(name.substr(0, MAX_NAME))
{
}

MovieInstance::~MovieInstance()
{
    if (hasFlag(MOVIE_REGISTERED)) {
        logger().error("Pop movie object [%s] before destructor call", name_.c_str());
        (void)manager_.removeReference(*this);
    }
    if (hasFlag(MOVIE_ALLOCATED))
        (void)deallocate();
    dropCompanion();
}

bool MovieInstance::play(const CurrentTime& time)
{
    if (!hasFlag(MOVIE_PLAYING))
        return true;
    // An instance can carry MOVIE_PLAYING before anything is allocated, so data_ and not the flag
    // tells whether it has to start. If start fails, stop clears the flag and later steps return
    // at the top.
    if (!data_) {
        (void)start();
        if (!data_) {
            stop();
            return logger().error("Movie [%s] is not allocated. Can't play it now", name_.c_str());
        }
    }
    // While nobody references the texture, update is not called: the clock stands still and the
    // movie goes on later from the same frame.
    if (handler_.texture2D() != nullptr && handler_.referenceCount() > 0) {
        (void)update(time);
        return true;
    }
    if (handler_.texture2D() == nullptr)
        createTexture();
    return true;
}

void MovieInstance::createTexture()
{
    const TheoraDecoder& decoder = data_->decoder();
    (void)handler_.createFrameTexture(static_cast<int32_t>(decoder.width()), static_cast<int32_t>(decoder.height()),
                                      false);
}

bool MovieInstance::update(const CurrentTime& time)
{
    if (!hasFlag(MOVIE_PLAYING) || !data_)
        return true;
    // The first frame is shown without asking the clock. The flag has to go before the checkEnd
    // below, which returns at once while it is set.
    if (hasFlag(MOVIE_FIRST_FRAME)) {
        flags_ &= ~MOVIE_FIRST_FRAME;
    } else {
        if (data_->decoder().frameNotDue(time.world.delta))
            return true;
        if (companion_ != 0)
            checkEnd();
        // checkEnd may have called stop, which deallocates and sets data_ to null; showNextFrame
        // would then dereference null.
        if (!hasFlag(MOVIE_PLAYING))
            return true;
    }
    (void)showNextFrame();
    checkEnd();
    return !hasFlag(MOVIE_PLAYING);
}

bool MovieInstance::showNextFrame()
{
    TheoraDecoder& decoder = data_->decoder();
    decoder.decodeNextFrame();
    manager_.noteTextureUse(handler_);
    platform::GfxTexture* texture = handler_.texture2D();
    if (!texture)
        return false;
    try {
        platform::GfxLockedRect locked;
        if (!platform::gfxSucceeded(texture->lockRect(0, &locked, nullptr, 0)) || !locked.bits || locked.pitch <= 0)
            return logger().error("Can't lock movie surface");
        // A negative height would turn into a huge size_t, so it counts as no rows.
        const auto rows = static_cast<size_t>(std::max(handler_.height(), 0));
        decoder.outputFrame(locked.bits, static_cast<size_t>(locked.pitch), rows);
        (void)texture->unlockRect(0);
    } catch (...) {
        return logger().error("Fail lock dst video [%s] texture surface", name_.c_str());
    }
    return true;
}

// Acts on the end that decodeNextFrame found. Without MOVIE_LOOP the movie stops; with it the
// pending flag is set and served by the next block in the same call, so the following step decodes
// from the start again.
void MovieInstance::checkEnd()
{
    if (!hasFlag(MOVIE_PLAYING) || !data_ || hasFlag(MOVIE_FIRST_FRAME))
        return;
    TheoraDecoder& decoder = data_->decoder();
    if (decoder.endOfStream()) {
        if (!hasFlag(MOVIE_LOOP)) {
            stop();
            return;
        }
        frameNumber_ = 1;
        flags_ |= MOVIE_REWIND_PENDING;
    }
    if (hasFlag(MOVIE_REWIND_PENDING)) {
        decoder.rewind();
        flags_ &= ~MOVIE_REWIND_PENDING;
        return;
    }
    if (decoder.decodedFrames() > 0 && !decoder.endOfStream())
        frameNumber_ = static_cast<int32_t>(std::min<int64_t>(decoder.decodedFrames(), INT32_MAX));
}

bool MovieInstance::start()
{
    if (!hasFlag(MOVIE_ALLOCATED) && !allocate())
        return logger().error("Can't allocate video [%s] (%s)", name_.c_str(), entry_.name());
    if (companion_ != 0 && manager_.soundHost())
        manager_.soundHost()->startCompanion(companion_, manager_.fadeTime());
    flags_ |= MOVIE_PLAYING;
    if (data_)
        data_->decoder().setPaused(false);
    logger().systemInfo("Theora: isPaused = %s", "false");
    return true;
}

void MovieInstance::releaseCompanion()
{
    if (companion_ != 0 && manager_.soundHost())
        manager_.soundHost()->releaseCompanion(companion_, manager_.fadeTime());
    companion_ = 0;
}

// The companion is released first because deallocate deletes the one still held at once, which
// would cut the sound off instead of fading it. MOVIE_PLAYING is cleared too, so play leaves the
// instance alone until it is set again.
void MovieInstance::stop()
{
    releaseCompanion();
    flags_ &= ~MOVIE_PLAYING;
    if (data_)
        data_->decoder().setPaused(true);
    logger().systemInfo("Theora: isPaused = %s", "true");
    if (hasFlag(MOVIE_ALLOCATED))
        (void)deallocate();
}

// Width and height limits fold into one number because readHeaders holds both sides against the
// same limit: caps of 4096 x 2048 give at most 2048. A cap of 0 or a missing device sets no limit.
size_t MovieInstance::largestFrameSide() const
{
    // Each frame is copied into one texture of its own size.
    size_t side = platform::MOVIE_MAX_FRAME_SIDE;
    if (const platform::GfxDevice* device = handler_.device()) {
        const platform::GfxCaps& caps = device->caps();
        if (caps.maxTextureWidth > 0)
            side = std::min(side, static_cast<size_t>(caps.maxTextureWidth));
        if (caps.maxTextureHeight > 0)
            side = std::min(side, static_cast<size_t>(caps.maxTextureHeight));
    }
    return side;
}

bool MovieInstance::allocate()
{
    // A companion already held is kept: one made in its place would leave
    // the first playing with nobody to stop it.
    if (companion_ == 0 && manager_.soundHost())
        companion_ = manager_.soundHost()->createCompanion(name_);
    if (hasFlag(MOVIE_ALLOCATED))
        return logger().error("Can't allocate movie [%s] twice", name_.c_str());
    if (!manager_.loadAndAllocate(entry_)) {
        dropCompanion();
        return logger().error("Failed allocate video resource [%s] (%s)", name_.c_str(), entry_.name());
    }
    MovieTheoraData* const data = MovieDataManager::dataOf(entry_);
    if (!data) {
        dropCompanion();
        return logger().error("Can't get interface for ogg file [%s]", entry_.name());
    }
    // TheoraOpen also returns false when the stream is already open; the instance then joins the
    // open decoder and does not read the headers again.
    if (TheoraOpen(*data)) {
        if (!data->decoder().readHeaders(data->stream(), largestFrameSide())) {
            logger().error("Can't open Theora file [%s]", entry_.name());
            (void)TheoraClose(*data);
            data->close();
            // A movie that cannot play has no companion either.
            dropCompanion();
            return false;
        }
    } else if (!data->decoder().isOpen()) {
        // Neither this instance nor another one sharing the stream has read
        // the headers: there is no picture to show.
        dropCompanion();
        return false;
    }
    data_ = data;
    if (std::string_view(entry_.name()).find("_loop") != std::string_view::npos) {
        flags_ |= MOVIE_LOOP;
        logger().info("Theora: Start loop video.");
    }
    flags_ |= MOVIE_ALLOCATED;
    if (handler_.texture2D() == nullptr)
        createTexture();
    return true;
}

void MovieInstance::dropCompanion()
{
    if (companion_ != 0 && manager_.soundHost())
        manager_.soundHost()->deleteCompanion(companion_);
    companion_ = 0;
}

// Gives back the stream and the decoder but leaves MOVIE_PLAYING as it is, so a movie that was
// playing is started again by its next play.
bool MovieInstance::deallocate()
{
    dropCompanion();
    if (!hasFlag(MOVIE_ALLOCATED))
        return logger().error("Video [%s] already deallocated. Can't deallocate twice", name_.c_str());
    if (data_) {
        (void)TheoraClose(*data_);
        data_->close();
    }
    data_ = nullptr;
    flags_ &= ~MOVIE_ALLOCATED;
    // The next allocation begins with a fresh decoder, so its first frame again has to skip the
    // clock test.
    flags_ |= MOVIE_FIRST_FRAME;
    return true;
}

} // namespace kv
