#include "render/resource/texture/DXMovieTextureHandler.h"

#include "core/log/Logger.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/resource/texture/ProcTexMap.h"

namespace kv {

using namespace platform;

void DXMovieTextureHandler::inspect()
{
    flags_ |= FLAG_ALPHA_KNOWN;
    setAlpha(false);
}

bool DXMovieTextureHandler::load()
{
    if (texture() != nullptr)
        return true;
    MovieDataManager* movies = environment().movies;
    if (movie_ == nullptr && movies != nullptr)
        movie_ = movies->pushInstance(*this, PLAYER_OPTIONS);
    return movie_ != nullptr;
}

bool DXMovieTextureHandler::createFrameTexture(int32_t width, int32_t height, bool alpha)
{
    setAlpha(alpha);
    followSpecialUsage();
    int32_t levels = 1;
    GfxFormat format = alpha ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_X8R8G8B8;
    GfxPool pool = GFX_POOL_MANAGED;
    int32_t madeWidth = width;
    int32_t madeHeight = height;
    std::unique_ptr<GfxTexture> created =
        ProcTexMap::createTexture(environment(), name(), &madeWidth, &madeHeight, &levels, usage_, &format, &pool);
    if (!created) {
        freeData();
        return logger().error("Can't create movie texture [%s] with %ix%i", name().c_str(), width, height);
    }
    adoptTexture(std::move(created), format);
    accountMemory(true);
    return true;
}

void DXMovieTextureHandler::freeData()
{
    if (movie_ != nullptr && environment().movies != nullptr)
        environment().movies->popInstance(movie_);
    movie_ = nullptr;
}

} // namespace kv
