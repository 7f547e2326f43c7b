// The movies' companion sounds: the ambient sound of a movie's name, a
// global sound of the sound core that fades in when the movie starts and
// fades out, then deletes itself, when it stops.
#pragma once

#include "render/resource/movie/MovieSoundHost.h"

namespace kv {

class ResourceDB;
class SoundCore;

class GameMovieSounds final : public MovieSoundHost {
public:
    GameMovieSounds(SoundCore& sound, ResourceDB& resources) : sound_(sound), resources_(resources) {}

    uint64_t createCompanion(const std::string& movie) override;
    void startCompanion(uint64_t companion, double fadeIn) override;
    void releaseCompanion(uint64_t companion, double fadeOut) override;
    void deleteCompanion(uint64_t companion) override;

private:
    SoundCore& sound_;
    ResourceDB& resources_;
};

} // namespace kv
