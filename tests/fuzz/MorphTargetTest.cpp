// The lip-sync targets on their seeds, cut at every length and with every
// byte changed in turn: whatever a reader takes is a track with frames and a
// usable rate, or a morph that writes back as it was read (the targets trap
// otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(MorphTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"lip", writeMorphLipSeed, fuzzMorphLip},
        {"trk", writeMorphTrackSeed, fuzzMorphTrack},
        {"record", writeMorphRecordSeed, fuzzMorphRecord},
    });
}

} // namespace
} // namespace kv::fuzz
