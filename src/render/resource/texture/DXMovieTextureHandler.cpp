/*
 * Registers a movie instance for the texture instead of creating pixels: load() succeeds as soon
 * as movie_ is set, while texture() may still be null, and freeData() hands the instance back.
 */
#include "render/resource/texture/DXMovieTextureHandler.h"

#include "core/log/Logger.h"
#include "render/resource/movie/MovieDataManager.h"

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

void DXMovieTextureHandler::freeData()
{
    if (movie_ != nullptr && environment().movies != nullptr)
        environment().movies->popInstance(movie_);
    movie_ = nullptr;
}

} // namespace kv
