/*
 * Keeps which part of a texture an item shows and moves it with time: a scrolling rectangle, a
 * cell of a strip or a frame of an animated texture. Drawing and hit tests both go through
 * advanceForDraw, which uses up the time gathered since the last call. The rest follows a video
 * from its start, through one report of its end, to the release of its texture.
 */
#include "ui/StillFrameImageSource.h"

#include "render/resource/movie/MovieDataManager.h"
#include "render/resource/movie/MovieInstance.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kv {

// The reference is made at once, as the methods below use it without a null test.
StillFrameImageSource::StillFrameImageSource() : texture(std::make_unique<TextureRef>()) {}

StillFrameImageSource::~StillFrameImageSource() = default;

void StillFrameImageSource::advanceForDraw()
{
    const bool moving = sx != 0.0f || sy != 0.0f || sdx != 0.0f || sdy != 0.0f;
    if (moving && time != 0.0) {
        const float t = static_cast<float>(time);
        // With x 0.9, dx 1 and sx 0.5, a time of 0.4 gives x 1.1, which the wrap below brings to
        // 0.1.
        x += sx * t;
        y += sy * t;
        dx += sdx * t;
        dy += sdy * t;
        // One step back into the texture: the frame wraps, a long pause
        // does not spin it round many times.
        if (x > dx)
            x -= 1.0f;
        if (y > dy)
            y -= 1.0f;
        if (x < 0.0f)
            x += 1.0f;
        if (y < 0.0f)
            y += 1.0f;
    }
    // Spent even when nothing moves, so a second call in the same frame does not advance the
    // rectangle again.
    time = 0.0;
    // Overrides any sideways scrolling: frame 3 of 8 gives dx 0.125 and x 0.375. The y range is
    // left alone, as the cells lie side by side.
    if (stripFrame >= 0 && animFrames > 1) {
        dx = 1.0f / static_cast<float>(animFrames);
        x = static_cast<float>(stripFrame) / static_cast<float>(animFrames);
    }
    if (textureFrameFps != 0.0f) {
        // Scripts may set the place to anything: it counts within the frames.
        const float pos = std::isfinite(textureFramePos) ? std::clamp(textureFramePos, 0.0f, 1.0f) : 0.0f;
        texture->setCurrentFrame(static_cast<int32_t>(static_cast<float>(texture->frameCount()) * pos));
    }
}

const char* StillFrameImageSource::kindWord() const
{
    if ((flags & VIDEO) != 0)
        return "video";
    return (flags & ANIMATED) != 0 ? "animated texture" : "texture";
}

uint32_t StillFrameImageSource::loadFlags() const
{
    constexpr uint32_t PICTURE = 0x300;
    constexpr uint32_t MOVIE = 0x60000;
    // The same precedence as in kindWord: with both flags set the source counts as a video.
    if ((flags & VIDEO) != 0)
        return PICTURE | MOVIE;
    return (flags & ANIMATED) != 0 ? PICTURE | TextureRef::ALLOCATE_ANIMATED : PICTURE;
}

bool StillFrameImageSource::opaqueAt(float u, float v)
{
    advanceForDraw();
    DXTextureHandler* handler = texture->currentHandler();
    // Maps the point into the shown part: u 0.5 in the cell above reads at 0.4375. Without a
    // handler the -1 counts as opaque, so the point is a hit.
    const int32_t alpha = handler ? handler->getPixel(u * dx + x, v * dy + y, true) : -1;
    return alpha != 0;
}

MovieInstance* StillFrameImageSource::movie() const
{
    DXTextureHandler* handler = texture->currentHandler();
    if (!handler)
        return nullptr;
    MovieDataManager* movies = textures ? textures->environment().movies : nullptr;
    // The player is the instance whose handler is this very object, compared by address.
    for (size_t i = 0; movies && i < movies->instanceCount(); ++i)
        if (&movies->instance(i)->handler() == handler)
            return movies->instance(i);
    return nullptr;
}

bool StillFrameImageSource::startVideo()
{
    // A video loads as a picture whose companion movie plays into it.
    DXTextureHandler* handler = texture->currentHandler();
    if (!handler || !handler->startMovie())
        return false;
    MovieInstance* player = movie();
    if (!player)
        return false;
    // Without "_loop" in its name the video must be able to stop, or takeVideoEnd would never see
    // its end.
    if (std::string_view(texture->name()).find("_loop") == std::string_view::npos)
        player->clearFlags(MOVIE_LOOP);
    if (!player->hasFlag(MOVIE_PLAYING) && !player->start())
        return false;
    videoStarted = true;
    return true;
}

bool StillFrameImageSource::takeVideoEnd()
{
    if (!videoStarted)
        return false;
    // The texture is gone or no longer a video: the start is forgotten without reporting an end.
    if (!texture->currentHandler() || (flags & VIDEO) == 0) {
        videoStarted = false;
        return false;
    }
    const MovieInstance* player = movie();
    if (player && player->hasFlag(MOVIE_PLAYING))
        return false;
    // Cleared before returning true, so one start reports at most one end.
    videoStarted = false;
    // The movie texture goes with its player: nothing keeps a stopped one.
    texture->release(true);
    return true;
}

void StillFrameImageSource::releaseTexture()
{
    videoStarted = false;
    // The player is looked up through the current handler, so the argument has to be worked out
    // before the release.
    texture->release(movie() != nullptr);
}

// Back to the whole texture at rest; zero animFrames and textureFrameFps switch off both frame
// choices in advanceForDraw. The texture and flags stay.
void StillFrameImageSource::resetFrame()
{
    x = 0.0f;
    y = 0.0f;
    dx = 1.0f;
    dy = 1.0f;
    time = 0.0;
    sx = sy = sdx = sdy = 0.0f;
    stripFrame = 0;
    animSpeed = 0;
    animFrames = 0;
    textureFrameLoop = false;
    textureFrameFps = 0.0f;
    textureFramePos = 0.0f;
}

} // namespace kv
