// Lip-sync tracks: the .lip reader against hostile files, the .trk import
// against the file made from the same frames, and the weights a track gives
// over its line.
#include "MorphFiles.h"

#include "core/log/Logger.h"
#include "model/anim/MorphDataManager.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "support/LoggedTexts.h"
#include "support/TempDir.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace kv::test {
namespace {

// Compares whole lines, so a text that is only part of a longer logged line does not count as
// found.
bool loggedText(Logger& log, const std::string& text)
{
    for (const std::string& line : loggedTexts(log))
        if (line == text)
            return true;
    return false;
}

TEST(MorphTrackTest, ALipFileReadsAsItsTableWasWritten)
{
    ScopedLogger log;
    MorphFrameTable table = risingTable(431);
    table.columns = {"a", "noise", "MBP"};
    // The rows still hold two values while the table now names three columns, so 9 goes in between
    // for "noise". Row 3 becomes 0.3, 9, 0.7; a reader that did not skip the unknown column would
    // put the 9 into a channel.
    for (auto& row : table.rows)
        row.insert(row.begin() + 1, 9.0f);
    const std::unique_ptr<KvMorphAnimationDataInstance> track = trackOf(table);
    ASSERT_NE(track, nullptr);
    // The length is rows * denominator / numerator in seconds: 431 * 256 / 22050 = 5.0039.
    EXPECT_NEAR(track->length(), 5.004, 0.001) << "431 rows at 22050/256 samples a second";
    ASSERT_EQ(track->frames.size(), 431u);
    EXPECT_FLOAT_EQ(track->frames[3][0], 0.3f) << "column a feeds A";
    EXPECT_FLOAT_EQ(track->frames[3][5], 0.7f) << "column MBP feeds channel 5";
    for (const size_t other : {1u, 2u, 3u, 4u, 6u, 7u})
        EXPECT_EQ(track->frames[3][other], 0.0f) << "channel " << other;
}

TEST(MorphTrackTest, AStoredStepIsTakenAsOneFrameOfTheTrack)
{
    // The step is 1 / n by definition: a file that says otherwise would
    // throw the blend far outside its frames (1e308 made every weight NaN).
    ScopedLogger log;
    for (const double stored : {1e308, -3.0, 0.0}) {
        MorphFrameTable table = risingTable(4);
        table.frameStep = stored;
        const std::unique_ptr<KvMorphAnimationDataInstance> track = trackOf(table);
        ASSERT_NE(track, nullptr);
        EXPECT_DOUBLE_EQ(track->frameStep, 0.25) << stored;
        MorphFrame out {};
        // The argument is a fraction of the track, not seconds: four frames at 22050/256 last
        // under 0.05 seconds. With a step of 0.25, 0.6 / 0.25 = 2.4, so the blend runs from 0.2
        // towards 0.3 and gives 0.24.
        track->evaluate(0.6, out);
        EXPECT_NEAR(out[0], 0.24f, 1e-5) << stored << ": 0.4 of the way from frame 2 to 3";
    }
}

TEST(MorphTrackTest, AHostileLipFileIsRefusedBeforeAnythingIsKept)
{
    // Stores a frame count of its own over a table that still has two rows, so the count in the
    // file and the bytes behind it disagree.
    const auto withCount = [](int32_t count) {
        MorphFrameTable table = risingTable(2);
        table.frameCount = count;
        return lipBytes(table);
    };
    const auto withRate = [](double rate) {
        MorphFrameTable table = risingTable(2);
        table.rate = rate;
        return lipBytes(table);
    };
    // The writer has to accept the odd counts and rates, since lipBytes expects it to succeed; the
    // refusals below are therefore the reader's own.
    const std::string good = lipBytes(risingTable(2));
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {"", "empty"},
        {good.substr(0, 12), "cut in the header"},
        {good.substr(0, good.size() - 1), "cut in the last frame"},
        {withCount(0), "no frames"},
        {withCount(-1), "a negative count"},
        {withCount(std::numeric_limits<int32_t>::max()), "more frames than bytes"},
        {withCount(3), "one frame more than stored"},
        {withRate(0.0), "a zero rate"},
        {withRate(-1.0), "a negative rate"},
        {withRate(std::numeric_limits<double>::infinity()), "an infinite rate"},
        {withRate(std::nan("")), "no number"},
    };
    for (const auto& c : cases) {
        // A new logger and a null track for every case, so that a record or a track left by the
        // case before cannot satisfy or break the checks.
        ScopedLogger log;
        std::unique_ptr<KvMorphAnimationDataInstance> track;
        EXPECT_LT(readLipBytes(c.bytes, track), 0) << c.what;
        EXPECT_EQ(track, nullptr) << c.what;
        EXPECT_GT(log->recordCount(), 0) << c.what << " says why";
    }
}

TEST(MorphTrackTest, TheTrackTextImportsAsTheFileOfTheSameFrames)
{
    ScopedLogger log;
    MorphFrameTable table = risingTable(7, 25, 1);
    table.columns = {"mbp", "unknown", "A"};
    // Each row becomes mbp, unknown, A. Row 1 is 0.1, 5, 0.9, so channel 0 gets 0.9 only if the
    // value of the unknown column is passed over and not handed to A.
    for (auto& row : table.rows)
        row.insert(row.begin() + 1, 5.0f);
    // Leaves row 2 with its mbp value alone. Its A value would have been 0.8, so the 0 checked
    // below comes from the missing value and not from the table.
    table.rows[2].resize(1);
    KvMorphAnimationDataInstance imported;
    ASSERT_TRUE(parseTrackText(morphTrackText(table), imported)) << morphTrackText(table);
    const std::unique_ptr<KvMorphAnimationDataInstance> written = trackOf(table);
    ASSERT_NE(written, nullptr);
    EXPECT_DOUBLE_EQ(imported.rate, written->rate);
    EXPECT_DOUBLE_EQ(imported.frameStep, written->frameStep);
    ASSERT_EQ(imported.frames.size(), written->frames.size());
    // The frames are compared exactly, without a tolerance: the text has to carry the weights so
    // that they parse back to the same floats the .lip bytes hold.
    for (size_t i = 0; i < imported.frames.size(); ++i)
        EXPECT_EQ(imported.frames[i], written->frames[i]) << "frame " << i;
    EXPECT_FLOAT_EQ(imported.frames[1][5], 0.1f) << "lower-case mbp binds channel 5";
    EXPECT_FLOAT_EQ(imported.frames[1][0], 0.9f) << "the skipped column still counts";
    EXPECT_EQ(imported.frames[2][0], 0.0f) << "a short row leaves the missing channels at 0";
    EXPECT_NEAR(imported.length(), 7.0 / 25.0, 1e-12);
}

TEST(MorphTrackTest, ABrokenTrackTextFailsAndSaysWhere)
{
    const std::string data = "[data]\n0.5\n";
    const struct {
        std::string text;
        const char* logged;
        const char* what;
    } cases[] = {
        {"[channels]\nA\nE\na\n" + data, "Channel [A] defined twice at line 3", "A bound twice"},
        {" [common]\n" + data, "Unexpected line [0] value [ [common]] Expected paragraph",
            "a header with a leading blank"},
        {"words\n", "Unexpected line [0] value [words] Expected paragraph", "text before any section"},
        {"[channels]\nA\n[data]\n", "Morph track has no frames", "no frames"},
        {"[COMMON]\nsamplespersecnumerator 0\n[channels]\nA\n" + data,
            "Morph track: invalid sampling rate 0 / 256", "a zero numerator"},
        {"[common]\nSamplesPerSecDenominator    0\n[channels]\nA\n" + data,
            "Morph track: invalid sampling rate 22050 / 0", "a zero denominator"},
        {"[common]\nSamplesPerSecNumerator -5\n[channels]\nA\n" + data,
            "Morph track: invalid sampling rate -5 / 256", "a negative rate"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        KvMorphAnimationDataInstance track;
        // A value none of the texts would give. It must survive the failure, so the parser may not
        // write to the target before the whole text has been accepted.
        track.rate = 3.0;
        EXPECT_FALSE(parseTrackText(c.text, track)) << c.what;
        EXPECT_TRUE(loggedText(log.get(), c.logged)) << c.what;
        EXPECT_EQ(track.rate, 3.0) << c.what << ": the target is untouched";
    }
}

TEST(MorphTrackTest, WeightsBlendTheFramesAroundTheTimeAndRestAtTheEnd)
{
    // Four frames at 4 a second last one second, so a frame covers 0.25 of the track. At 0.125 the
    // blend is halfway from 0 to 0.1, which is 0.05; 0.875 is 3.5 frames in, with no frame 4 to
    // blend towards, so frame 3 is held at 0.3.
    const std::unique_ptr<KvMorphAnimationDataInstance> track = trackOf(risingTable(4, 4, 1));
    ASSERT_NE(track, nullptr);
    MorphFrame out{};
    const struct {
        double e;
        float a;
        const char* what;
    } cases[] = {
        {0.0, 0.0f, "the first frame"},
        {0.125, 0.05f, "halfway between the first two"},
        {0.5, 0.2f, "the third frame"},
        {0.875, 0.3f, "between the last two: the last frame held"},
        {0.999, 0.3f, "just before the end"},
        {1.0, 0.0f, "the end: all at rest"},
        {2.0, 0.0f, "past the end"},
    };
    // `out` is reused from case to case, so evaluate has to overwrite it: at 1.0 it still holds
    // the 0.3 of the case before.
    for (const auto& c : cases) {
        track->evaluate(c.e, out);
        EXPECT_NEAR(out[0], c.a, 1e-6) << c.what;
    }
    // Channel 0 alone would not show that the whole frame rests: E still stands at 0.7 in the last
    // frame.
    track->evaluate(1.0, out);
    for (const float weight : out)
        EXPECT_EQ(weight, 0.0f);

    // With a single row A is 0 and E is 1, so channel 4 is the one that tells a held frame from a
    // track at rest.
    const std::unique_ptr<KvMorphAnimationDataInstance> single = trackOf(risingTable(1, 2, 1));
    ASSERT_NE(single, nullptr);
    for (const double e : {0.0, 0.3, 0.99}) {
        single->evaluate(e, out);
        EXPECT_FLOAT_EQ(out[4], 1.0f) << "one frame holds until the end, at " << e;
    }
}

TEST(MorphTrackTest, AnImportReadsTheTextButNeverWritesTheTarget)
{
    ScopedLogger log;
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    MorphDataManager morphs{context};
    TempDir dir;
    // This text is valid, so the import itself succeeds and compile fails only at saving. The
    // existing hello.lip shows whether the failed save truncated or replaced the file.
    dir.write("hello.trk", morphTrackText(risingTable(3)));
    dir.write("hello.lip", "old");
    dir.write("twice.trk", "[channels]\nA\nA\n");

    EXPECT_FALSE(morphs.compile(dir.file("hello.trk"), dir.file("hello.lip"), "hello"));
    const std::vector<std::string> texts = loggedTexts(log.get());
    // Guards the index below: with fewer than two lines, size() - 2 would wrap around, as the size
    // is unsigned.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Stream save not possible in release exe");
    EXPECT_EQ(texts.back(), "Fail to save imported morph data to file [" + dir.file("hello.lip") + "]");
    std::ifstream target(dir.file("hello.lip"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "old") << "the target is untouched";

    // Here the import fails, on channel A bound twice, and the last line names the source file
    // instead of the target.
    EXPECT_FALSE(morphs.compile(dir.file("twice.trk"), dir.file("twice.lip"), "twice"));
    EXPECT_EQ(loggedTexts(log.get()).back(), "Fail to import morph data from file [" + dir.file("twice.trk") + "]");
    EXPECT_FALSE(morphs.compile(dir.file("none.trk"), dir.file("none.lip"), "none"));
    EXPECT_EQ(loggedTexts(log.get()).back(), "Morph: Can't open file [" + dir.file("none.trk") + "]");
}

} // namespace
} // namespace kv::test
