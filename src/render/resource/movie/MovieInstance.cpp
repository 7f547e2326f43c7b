#include "render/resource/movie/MovieInstance.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "platform/gfx/GfxDevice.h"
#include "render/resource/movie/MoviePlayer.h"
#include "render/resource/movie/MovieSoundHost.h"
#include "render/resource/texture/DXTextureHandler.h"

#include <algorithm>

namespace kv {

namespace {

constexpr const char* MOVIE_EXTENSION = ".ogv";

} // namespace

MovieInstance::MovieInstance(MoviePlayer& player, DXTextureHandler& handler, const std::string& name)
    : player_(player), handler_(handler), name_(name.substr(0, MAX_NAME))
{
}

MovieInstance::~MovieInstance()
{
    if (hasFlag(MOVIE_ALLOCATED))
        (void)deallocate();
    if (companion_ != 0 && player_.soundHost())
        player_.soundHost()->deleteCompanion(companion_);
}

bool MovieInstance::play(const CurrentTime& time)
{
    if (!hasFlag(MOVIE_PLAYING))
        return true;
    if (!decoder_.isOpen()) {
        (void)start();
        if (!decoder_.isOpen()) {
            stop();
            return logger().error("Movie [%s] is not allocated. Can't play it now", name_.c_str());
        }
    }
    if (handler_.texture2D() != nullptr && handler_.referenceCount() > 0) {
        (void)update(time);
        return true;
    }
    if (handler_.texture2D() == nullptr)
        (void)handler_.createFrameTexture(static_cast<int32_t>(decoder_.width()),
                                          static_cast<int32_t>(decoder_.height()), false);
    return true;
}

bool MovieInstance::update(const CurrentTime& time)
{
    if (!hasFlag(MOVIE_PLAYING))
        return true;
    if (hasFlag(MOVIE_FIRST_FRAME)) {
        flags_ &= ~MOVIE_FIRST_FRAME;
    } else {
        if (decoder_.frameNotDue(time.world.delta))
            return true;
        if (companion_ != 0)
            checkEnd();
        if (!hasFlag(MOVIE_PLAYING))
            return true;
    }
    (void)showNextFrame();
    checkEnd();
    return !hasFlag(MOVIE_PLAYING);
}

bool MovieInstance::showNextFrame()
{
    decoder_.decodeNextFrame();
    platform::GfxTexture* texture = handler_.texture2D();
    if (!texture)
        return false;
    platform::GfxLockedRect locked;
    if (!platform::gfxSucceeded(texture->lockRect(0, &locked, nullptr, 0)) || !locked.bits || locked.pitch <= 0)
        return logger().error("Can't lock movie surface");
    const auto rows = static_cast<size_t>(std::max(handler_.height(), 0));
    decoder_.outputFrame(locked.bits, static_cast<size_t>(locked.pitch), rows);
    (void)texture->unlockRect(0);
    return true;
}

void MovieInstance::checkEnd()
{
    if (!hasFlag(MOVIE_PLAYING) || !decoder_.isOpen() || hasFlag(MOVIE_FIRST_FRAME))
        return;
    if (decoder_.endOfStream()) {
        if (!hasFlag(MOVIE_LOOP)) {
            stop();
            return;
        }
        frameNumber_ = 1;
        flags_ |= MOVIE_REWIND_PENDING;
    }
    if (hasFlag(MOVIE_REWIND_PENDING)) {
        decoder_.rewind();
        flags_ &= ~MOVIE_REWIND_PENDING;
        return;
    }
    if (decoder_.decodedFrames() > 0 && !decoder_.endOfStream())
        frameNumber_ = static_cast<int32_t>(std::min<int64_t>(decoder_.decodedFrames(), INT32_MAX));
}

bool MovieInstance::start()
{
    if (!hasFlag(MOVIE_ALLOCATED) && !allocate())
        return logger().error("Can't allocate video [%s] (%s)", name_.c_str(), name_.c_str());
    if (companion_ != 0 && player_.soundHost())
        player_.soundHost()->startCompanion(companion_, player_.fadeTime());
    flags_ |= MOVIE_PLAYING;
    decoder_.setPaused(false);
    logger().systemInfo("Theora: isPaused = %s", "false");
    return true;
}

void MovieInstance::releaseCompanion()
{
    if (companion_ != 0 && player_.soundHost())
        player_.soundHost()->releaseCompanion(companion_, player_.fadeTime());
    companion_ = 0;
}

void MovieInstance::stop()
{
    releaseCompanion();
    flags_ &= ~MOVIE_PLAYING;
    decoder_.setPaused(true);
    logger().systemInfo("Theora: isPaused = %s", "true");
    if (hasFlag(MOVIE_ALLOCATED))
        (void)deallocate();
}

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
    if (hasFlag(MOVIE_ALLOCATED))
        return logger().error("Can't allocate movie [%s] twice", name_.c_str());
    if (companion_ == 0 && player_.soundHost())
        companion_ = player_.soundHost()->createCompanion(name_);
    ResourceDB& resources = player_.resources();
    const PackageFileId id = resources.find(MOVIE_EXTENSION, name_, "");
    bool opened = false;
    if (id == NO_PACKAGE_FILE) {
        logger().error("TheoraOpen Failed: Can't find OGG video file [%s]", name_.c_str());
    } else if (resources.openView(id, view_)) {
        logger().systemInfo("Theora: Open file [%s]", (name_ + MOVIE_EXTENSION).c_str());
        // The decoder only reads through the stream.
        file_.borrow(const_cast<uint8_t*>(view_.bytes()), view_.size());
        opened = decoder_.readHeaders(file_, largestFrameSide());
        if (!opened)
            logger().error("Can't open Theora file [%s]", name_.c_str());
    }
    if (!opened) {
        closeFile();
        // A movie that cannot play has no companion either.
        if (companion_ != 0 && player_.soundHost())
            player_.soundHost()->deleteCompanion(companion_);
        companion_ = 0;
        return false;
    }
    if (name_.find("_loop") != std::string::npos) {
        flags_ |= MOVIE_LOOP;
        logger().info("Theora: Start loop video.");
    }
    flags_ |= MOVIE_ALLOCATED;
    if (handler_.texture2D() == nullptr)
        (void)handler_.createFrameTexture(static_cast<int32_t>(decoder_.width()),
                                          static_cast<int32_t>(decoder_.height()), false);
    return true;
}

void MovieInstance::closeFile()
{
    decoder_.close();
    file_.release();
    if (view_.open())
        (void)player_.resources().closeView(view_);
}

bool MovieInstance::deallocate()
{
    if (companion_ != 0 && player_.soundHost())
        player_.soundHost()->deleteCompanion(companion_);
    companion_ = 0;
    if (!hasFlag(MOVIE_ALLOCATED))
        return logger().error("Video [%s] already deallocated. Can't deallocate twice", name_.c_str());
    closeFile();
    flags_ &= ~MOVIE_ALLOCATED;
    flags_ |= MOVIE_FIRST_FRAME;
    return true;
}

} // namespace kv
