// What a movie asks of the sound system: its companion, the ambient sound of
// the movie's name, which fades in when the movie starts and out when it
// stops. The application implements it; without one movies play silently.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class MovieSoundHost {
public:
    virtual ~MovieSoundHost() = default;
    // A new ambient sound for the movie when a sound of its name exists;
    // its id, or 0 for none.
    virtual uint64_t createCompanion(const std::string& movie) = 0;
    // Starts it, fading in over `fadeIn` seconds.
    virtual void startCompanion(uint64_t companion, double fadeIn) = 0;
    // Fades it out over `fadeOut` seconds; it deletes itself once silent.
    virtual void releaseCompanion(uint64_t companion, double fadeOut) = 0;
    // Deletes it at once.
    virtual void deleteCompanion(uint64_t companion) = 0;
};

} // namespace kv
