// The constant texts of one resource kind that every slot of the kind points
// at: the title and kind word used in messages, the extensions its files are
// looked up under in the packages, and the package mask of every lookup.
#pragma once

#include <cstdint>

namespace kv {

struct ResourceTypeDescriptor {
    const char* title;           // "model", "sprite data", ...
    const char* kind;            // "object", "sprite", ...
    const char* headerExtension; // "" for a kind without files
    const char* auxExtension;    // a further extension the kind's own loader uses
    const char* dataExtension;   // "" when the header is the whole resource
    const char* sourceExtension; // the compilers' source form, or ""
    const char* mask;            // "" for every kind
};

// A kind that reports no loading-progress stage of its own.
inline constexpr int32_t NO_PROGRESS_STAGE = 17;
// The stage that redraws the progress display without moving it.
inline constexpr int32_t IDLE_PROGRESS_STAGE = 16;

} // namespace kv
