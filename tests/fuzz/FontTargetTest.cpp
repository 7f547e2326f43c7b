// The font header target on a font kvfont's writer makes from metrics, cut
// at every length and with every byte changed in turn: each font that reads
// also lays texts out, so a range, glyph or metric gone wrong must neither
// read past the tables nor divide by a zero width.
#include "SeedMutants.h"
#include "kvfont/FontMetricsWriter.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

int32_t writeMetricsFontSeed(DataStream& out)
{
    FontMetricsImage font = simpleTestFont();
    // Few glyphs keep the mutants quick; a second range reaches past them.
    font.glyphs.resize(12);
    font.ranges = {{32, 42, 1}, {0x410, 0x44F, 5}};
    return writeFontHeader(out, fontHeaderOf(font));
}

TEST(FontTargets, TheMetricsSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"metrics font", writeMetricsFontSeed, fuzzFontHeader}});
}

} // namespace
} // namespace kv::fuzz
