/*
 * Drives a game session over a fake host and a script engine, and checks its progress value, scene
 * changes, saved record and host requests. The tests call the session, then look at three places:
 * its own getters, what the fake host noted, and the lines in the log. Time moves when a test
 * advances the host's clock, which decides whether a progress frame is due. The record tests write
 * a session to a memory stream, rewind it and read it into another session, either as written or
 * damaged on purpose.
 */
#include "core/session/SessionFixture.h"

#include "core/stream/MemoryStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <mutex>

namespace kv {
namespace {

using test::SessionFixture;

// ---- progress ----

struct ProgressStep {
    // Stage and fraction are the arguments of setProgress; expected is the value progress() must
    // return right after that call.
    int32_t stage;
    float fraction;
    float expected;
};

struct ProgressCase {
    const char* name;
    // The steps run in order on one session, so a later step sees the progress the earlier ones
    // left. That is how a step backwards can be tested.
    std::vector<ProgressStep> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

class SessionProgress : public ::testing::TestWithParam<ProgressCase> {};

// Half of stage 1 gives 0.2, and going back to a quarter of it must leave 0.2. A step from 0.5 to
// 0.502 would add about 0.0008 on a straight line, far above the 1e-6 tolerance, so the check does
// notice if such a step moves the value.
TEST_P(SessionProgress, MovesOnlyForwardByTheStageWeights)
{
    SessionFixture fixture;
    fixture.session.startProgress();
    EXPECT_FLOAT_EQ(fixture.session.progress(), 0.0f) << "the start reports stage 0";
    for (const ProgressStep& step : GetParam().steps) {
        fixture.session.setProgress(step.stage, step.fraction);
        EXPECT_NEAR(fixture.session.progress(), step.expected, 1e-6) << step.stage << " " << step.fraction;
    }
}

// The last argument turns each case name into the test's suffix. GoogleTest accepts letters,
// digits and underscores there and needs the names to be unique, so a new case must not use spaces
// or repeat a name.
INSTANTIATE_TEST_SUITE_P(Cases, SessionProgress,
                         ::testing::Values(ProgressCase{"half_of_scene_creation", {{1, 0.5f, 0.2f}}},
                                           ProgressCase{"never_backwards", {{1, 0.5f, 0.2f}, {1, 0.25f, 0.2f}}},
                                           ProgressCase{"refresh_never_moves", {{1, 0.5f, 0.2f}, {16, 1.0f, 0.2f}}},
                                           ProgressCase{"stage_15_is_zero", {{15, 1.0f, 0.0f}}},
                                           ProgressCase{"tiny_steps_are_ignored", {{1, 0.5f, 0.2f}, {1, 0.502f, 0.2f}}},
                                           ProgressCase{"all_stages", {{14, 1.0f, 1.0f}}}),
                         [](const ::testing::TestParamInfo<ProgressCase>& test) { return std::string(test.param.name); });

// The handler needs both conditions at once: the value has moved and enough time has passed since
// the last frame. Each of the three calls meets a different mix of the two, and one meets both, so
// the script counts a single call.
TEST(SessionProgressEvents, HandlerRunsWhenMovedAndAFrameIsDue)
{
    SessionFixture fixture("calls = 0\nfunction on_progress() calls = calls + 1 end\n");
    fixture.session.handlers.onProgress = "on_progress";
    fixture.session.startProgress();
    fixture.host.clock.advanceSeconds(1.0);
    fixture.session.setProgress(1, 0.5f); // moved, due
    fixture.session.setProgress(1, 0.9f); // moved, not due
    fixture.host.clock.advanceSeconds(1.0);
    fixture.session.setProgress(16, 0.0f); // due, not moved
    EXPECT_EQ(fixture.scripts.global("calls"), "1");
    // The refresh that moved nothing still draws a frame, so there are at least two frames for one
    // handler call. The bound is open upwards because the start may draw as well.
    EXPECT_GE(fixture.host.progressFrames, 2);
    EXPECT_TRUE(fixture.scripts.context.eventsBlocked()) << "events stay blocked between reports";
}

// Walks through start, progress, finish and a device reload with no handler names set. Each stage
// must log its missing handler and carry on.
TEST(SessionProgressEvents, EmptyHandlersAreReported)
{
    SessionFixture fixture;
    fixture.session.startProgress();
    fixture.host.clock.advanceSeconds(1.0);
    fixture.session.setProgress(1, 1.0f);
    fixture.session.finishProgress();
    // Minus 1 is the value after a finished run, which keeps it apart from 0, the value of a run
    // that has just begun. Finishing also lifts the block on script events.
    EXPECT_FLOAT_EQ(fixture.session.progress(), -1.0f);
    EXPECT_FALSE(fixture.scripts.context.eventsBlocked());
    fixture.session.onStartReload();
    fixture.session.onFinishReload();
    // The messages differ in "not" and "NOT", and logged() compares whole texts, so the spelling
    // here must match the session's exactly.
    for (const char* text : {"Event [game.onStartProgress] not initialized", "Event [game.onProgress] NOT initialized",
                             "Event [game.onFinishProgress] not initialized",
                             "Event [game.onStartReload] NOT initialized",
                             "Event [game.onFinishReload] NOT initialized"})
        EXPECT_TRUE(fixture.logged(text)) << text;
    EXPECT_FLOAT_EQ(fixture.session.progress(), 0.0f) << "a device reset starts at 0";
}

TEST(SessionProgressEvents, LoadingLockIsTakenAgainByTheRedraw)
{
    SessionFixture fixture;
    fixture.session.startProgress();
    std::lock_guard<SpinLock> outer(fixture.session.loadingLock());
    // A second has to pass so that the redraw is due; otherwise setProgress could return without
    // taking the lock again and the test would prove nothing.
    fixture.host.clock.advanceSeconds(1.0);
    fixture.session.setProgress(14, 1.0f); // would hang with a lock that is not recursive
    EXPECT_FLOAT_EQ(fixture.session.progress(), 1.0f);
}

// ---- scene loading ----

TEST(SessionScenes, LoadsACreatesSceneAndReusesItLater)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    EXPECT_TRUE(fixture.logged("Start to load scene [harbour]"));
    EXPECT_TRUE(fixture.logged("Success load scene [harbour]"));
    EXPECT_TRUE(fixture.session.loaded());
    // The link is the key into the host's scenes. It is kept here to show later that returning to
    // the harbour gives the same scene and not a new one under the same name.
    const int32_t harbour = fixture.session.currentSceneLink();
    EXPECT_TRUE(fixture.host.scenes[harbour].pushed);
    EXPECT_EQ(fixture.host.activeSoundScene, harbour);

    ASSERT_TRUE(fixture.session.loadScene("tower"));
    EXPECT_FALSE(fixture.host.scenes[harbour].pushed) << "the outgoing scene is popped";
    // Three successful loads name two different scenes, so the list must end with 2 entries.
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    EXPECT_EQ(fixture.session.scenes().size(), 2u) << "a scene loaded before is reused";
    EXPECT_EQ(fixture.session.currentSceneLink(), harbour);
    EXPECT_FALSE(fixture.session.loading());
    EXPECT_FALSE(fixture.scripts.context.eventsBlocked());
}

// Asking for the current scene is refused, and loaded() turns false although the scene stays in
// the list: it tells how the latest request went, not whether a scene exists.
TEST(SessionScenes, TheCurrentSceneIsNotLoadedAgain)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.loadScene("harbour"));
    EXPECT_TRUE(fixture.logged("Can't load scene [harbour]: Already loaded"));
    EXPECT_FALSE(fixture.session.loaded());
    EXPECT_EQ(fixture.session.scenes().size(), 1u);
}

TEST(SessionScenes, NullNameLoadsTestAndADirectCallOnlyWarns)
{
    SessionFixture fixture;
    // The fixture switches loading on, so this test has to switch it off. The call still succeeds,
    // which makes the switch a warning and not a barrier.
    fixture.session.setLoadEnabled(false);
    EXPECT_TRUE(fixture.session.loadScene(nullptr));
    EXPECT_EQ(fixture.session.texts.sceneName, "test");
    EXPECT_TRUE(fixture.logged("Load NOT enabled from this execution point (called from SCENE object event "
                               "handler), use delayed call instead)"));
}

// A failed load must leave the session as it was: the old scene current and pushed, the new one
// absent from the list, and both the loading state and the event block cleared. Otherwise the
// scripts would stay silent after a failure.
TEST(SessionScenes, FailuresKeepThePreviousSceneCurrentAndPushed)
{
    struct Case {
        const char* message;
        // Lambdas without captures convert to this plain function pointer, so a case can set a
        // flag on whichever host its own fixture made.
        void (*arm)(test::FakeSessionHost&);
    };
    const Case cases[] = {
        {"Can't create new scene [tower]", [](test::FakeSessionHost& host) { host.failCreate = true; }},
        {"\r\n\r\n>>CRITICAL ERROR:\r\n\r\n Failed scene [tower] initialization",
         [](test::FakeSessionHost& host) { host.failInitialize = true; }},
    };
    for (const Case& failure : cases) {
        SessionFixture fixture;
        ASSERT_TRUE(fixture.session.loadScene("harbour"));
        const int32_t harbour = fixture.session.currentSceneLink();
        // The host is armed after the first load, because that load must succeed to give the
        // session a scene to fall back to.
        failure.arm(fixture.host);
        fixture.scripts.mark();
        EXPECT_FALSE(fixture.session.loadScene("tower"));
        EXPECT_TRUE(fixture.logged(failure.message)) << failure.message;
        EXPECT_EQ(fixture.session.currentSceneLink(), harbour) << failure.message;
        EXPECT_TRUE(fixture.host.scenes[harbour].pushed) << failure.message;
        EXPECT_EQ(fixture.session.scenes().size(), 1u) << failure.message;
        EXPECT_FALSE(fixture.session.loading()) << failure.message;
        EXPECT_FALSE(fixture.scripts.context.eventsBlocked()) << failure.message;
    }
}

TEST(SessionScenes, GameOverWithoutScenesLogsBothLines)
{
    SessionFixture fixture;
    EXPECT_TRUE(fixture.session.gameOver());
    EXPECT_TRUE(fixture.logged("----------------- Finalize current game ----------------------"));
    EXPECT_TRUE(fixture.logged("------------ Current game successfully finalized -------------"));
}

TEST(SessionScenes, NewGameReleasesEveryScene)
{
    SessionFixture fixture;
    EXPECT_TRUE(fixture.session.loadScene("harbour"));
    EXPECT_TRUE(fixture.session.loadScene("tower"));
    EXPECT_TRUE(fixture.session.newGame());
    EXPECT_TRUE(fixture.session.scenes().empty());
    // Link 0 stands for no current scene, in step with the empty scene list and the empty scene
    // name.
    EXPECT_EQ(fixture.session.currentSceneLink(), 0);
    EXPECT_TRUE(fixture.host.scenes.empty());
    EXPECT_EQ(fixture.session.texts.sceneName, "");
}

// ---- the session record ----

TEST(SessionRecord, RoundTripsItsFieldsAndWritesEmptyTextsAsZeroLengths)
{
    SessionFixture fixture;
    EXPECT_TRUE(fixture.session.loadScene("harbour"));
    EXPECT_TRUE(fixture.session.loadScene("tower"));
    fixture.session.handlers.onProgress = "show_progress";
    MemoryStream stream;
    // The sum below is 58 bytes: 12 for time and current scene, 9 for "tower", 17 for
    // "show_progress", 8 for two empty texts, 4 for the count and 8 for two links. Texts carry a
    // 4-byte length and no closing zero.
    const int32_t written = fixture.session.write(stream);
    ASSERT_GT(written, 0);
    // time, current, 4 texts (two empty), count and two links
    EXPECT_EQ(written, 8 + 4 + (4 + 5) + (4 + 13) + 4 + 4 + 4 + 2 * 4);

    // This session has loaded nothing, so whatever it holds after the read came from the record.
    // The index 1 is the second scene, counted from 0.
    SessionFixture other;
    stream.setPosition(0);
    EXPECT_EQ(other.session.read(stream), written);
    EXPECT_EQ(other.session.texts.sceneName, "tower");
    EXPECT_EQ(other.session.handlers.onProgress, "show_progress");
    EXPECT_EQ(other.session.scenes(), fixture.session.scenes());
    EXPECT_EQ(other.session.currentSceneIndex(), 1);
}

// Damages one good record in many ways. Without scenes it ends with the scene count, so the last 4
// bytes are that count; the first text length stands at offset 12, after 8 bytes of time and 4 of
// current scene.
TEST(SessionRecord, MalformedRecordsAreRefused)
{
    SessionFixture fixture;
    fixture.session.handlers.onProgress = "p";
    MemoryStream good;
    const int32_t size = fixture.session.write(good);
    ASSERT_GT(size, 0);
    const std::string bytes = test::contentsOf(good);

    const auto patched = [&bytes](size_t offset, int32_t value) {
        std::string copy = bytes;
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    };
    // A count of 1 << 28 links at 4 bytes each would need 1 GiB, so the reader has to compare the
    // count with what is left in the stream.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"text of 2048 bytes", patched(12, 2048)},
        {"negative text length", patched(12, -1)},
        {"text past the end", patched(12, 4000)},
        {"negative scene count", patched(bytes.size() - 4, -3)},
        {"scene count past the end", patched(bytes.size() - 4, 1 << 28)},
    };
    // The cut stays below the full size, since a complete record would be accepted and fail the
    // check. With an empty scene name the record has 33 bytes and the cuts fall at 0, 3 and so on
    // up to 30.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
        cases.emplace_back("cut at " + std::to_string(cut), bytes.substr(0, cut));

    for (const auto& [name, data] : cases) {
        SessionFixture reader;
        // The marker shows whether a reader stores fields before it has checked the whole record.
        // Scene name is among the texts read, so an early store would overwrite it.
        reader.session.texts.sceneName = "kept";
        MemoryStream stream;
        EXPECT_GE(stream.write(data.data(), static_cast<int32_t>(data.size())), 0);
        stream.setPosition(0);
        EXPECT_LT(reader.session.read(stream), 0) << name;
        EXPECT_EQ(reader.session.texts.sceneName, "kept") << name << ": a refused record changes nothing";
    }
}

TEST(SessionRecord, TooLongTextIsNotWritten)
{
    SessionFixture fixture;
    // A text of exactly MAX_RECORD_TEXT bytes is already refused, so the longest one that can be
    // written is shorter than the constant.
    fixture.session.handlers.onProgress = std::string(SaveGame::MAX_RECORD_TEXT, 'x');
    MemoryStream stream;
    EXPECT_LT(fixture.session.write(stream), 0) << "a record no reader would take";
}

// ---- host ----

TEST(SessionHostCalls, PauseWindowAndWeb)
{
    // The session answers these from the host: full screen means not windowed, a locked host means
    // no game mode, and a web address is passed on unchanged.
    SessionFixture fixture;
    fixture.session.pauseGame(true);
    EXPECT_TRUE(fixture.host.paused);
    EXPECT_TRUE(fixture.logged("Pause-> [Enable]"));
    fixture.host.fullScreen = true;
    EXPECT_FALSE(fixture.session.isWindowed());
    fixture.host.locked = true;
    EXPECT_FALSE(fixture.session.isGameMode());
    EXPECT_TRUE(fixture.session.openWeb("https://example.org/"));
    EXPECT_EQ(fixture.host.webAddresses, std::vector<std::string>{"https://example.org/"});
}

} // namespace
} // namespace kv
