// The dialog runtime: the order of its events over a label, where play
// starts, how long a phrase lasts, skip and stop with their programs,
// labels and data that cannot be played, the camera hand-back, and push and
// pop with the data's entry.
#include "DialogRuntimeFixture.h"

#include "story/DialogData.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv::test {
namespace {

// Plays the labels of one written package on a fake host and checks what each step leaves behind:
// events, script calls, calls on the game and log lines. Time moves only through host.at, so a
// test picks the clock of each update, and skip finds the same clock in the host. In the source
// below the number after a phrase name is its delay after the last command, where a negative one
// waits for skip or stop; the number after "command" counts from the start of the phrase.
// takeEvents empties the list, so each check covers what came since the one before.
const char* const RUNTIME_SOURCE = R"(
label three
phrase one 0
command 0 script - one
phrase two 0
command 0 script - two
phrase three 0
command 0 script - three
label timed
phrase wait 1.5
command 0 script - early
command 3 script - late
label held
phrase hold -1
command 0 script - held
phrase after 0
label talk
phrase hello 0
command 0 voice speaker keeper\hello
command 5 hide lamp
command 6 voice speaker keeper\later
skip 0 script - skipped
phrase plain 0
command 0 script - plain
phrase bare -1
command 0 script - bare
phrase #end 0
command 0 script - ending
label noend
phrase only -1
command 0 script - only
label empty
label quick
phrase empty 0
label stuck
phrase early 0
command -1 hide lamp
label camera
phrase view 0
command 0 camera - 1 [3 cam_quay *keeper]
)";

// These four helpers build the text that FakeDialogHost::postEvent records, with the handler names
// that DialogRuntimeGame::make sets: started("keeper.three") gives "Dialog.onStarted:
// started('keeper.three');". If the names in make change, these must follow.
std::string started(const char* full) { return std::string("Dialog.onStarted: started('") + full + "');"; }
std::string finished(const char* full) { return std::string("Dialog.onFinished: finished('") + full + "');"; }
std::string phraseStarted(const char* full)
{
    return std::string("Dialog.onPhraseStarted: phraseStarted('") + full + "');";
}
std::string phraseFinished(const char* full)
{
    return std::string("Dialog.onPhraseFinished: phraseFinished('") + full + "');";
}

// The dlg_ functions the commands of a run called, by name.
std::vector<std::string> scriptNames(const RecordedDialogGame& game)
{
    std::vector<std::string> names;
    for (const std::string& call : game.scriptCalls) {
        // Takes what lies between "dlg_" and the first parenthesis: in a call starting "dlg_one("
        // the prefix is at 0 and the parenthesis at 7, so 7 - 0 - 4 = 3 characters, "one", remain.
        // Each call must hold the prefix, with no parenthesis before it.
        const size_t from = call.find("dlg_");
        names.push_back(call.substr(from + 4, call.find('(') - from - 4));
    }
    return names;
}

struct DialogRuntime : ::testing::Test {
    DialogRuntimeGame game;

    void SetUp() override
    {
        game.dialog("keeper", dialogBytes(RUNTIME_SOURCE));
        // Raw bytes instead of compiled source, for a package that exists but cannot be read. Both
        // files must be added before start, which builds the game folder and opens it.
        game.dialog("broken", tools::DialogRawWriter().int32(1).int32(-3).name8("greeting").bytes());
        ASSERT_TRUE(game.start());
        // The links turn up in the recorded calls: 5 where the speaker's voice starts and stops, 6
        // where the lamp is hidden.
        game.host.addModel(5, "speaker");
        game.host.addModel(6, "lamp");
    }
};

TEST_F(DialogRuntime, PlayRunsTheLabelFromTheGivenPhraseAndPostsItsEventsInOrder)
{
    const char* full = "keeper.three";
    const std::string s = started(full), f = finished(full), ps = phraseStarted(full), pf = phraseFinished(full);
    const struct {
        // Counted from 1. play stores the index before it, so 1 is stored as 0 and the first
        // update moves on to phrase 1.
        int32_t first;
        std::vector<std::string> phrases; // the phrases whose commands ran
        std::vector<std::string> events;
        // False for a first phrase below 1: play still returns true and the start event is posted,
        // but the stored index is negative (0 gives -1, -3 gives -4) and the dialog does not count
        // as playing.
        bool playsAfterPlay;
    } cases[] = {
        {1, {"one", "two", "three"}, {s, ps, pf, ps, pf, ps, pf, f}, true},
        {2, {"two", "three"}, {s, ps, pf, ps, pf, f}, true},
        {3, {"three"}, {s, ps, pf, f}, true},
        {0, {}, {s}, false},
        {-3, {}, {s}, false},
        // Past the last phrase: the first update finishes it.
        {4, {}, {s, f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The host outlives the dialogs of the loop, so the calls of the case before have to go.
        game.host.game.scriptCalls.clear();
        std::unique_ptr<Dialog> dialog = game.make("keeper", "three");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->play(c.first));
        EXPECT_EQ(dialog->isPlaying(), c.playsAfterPlay);
        game.run(*dialog, 0.0, 2.0);
        EXPECT_EQ(game.takeEvents(), c.events);
        EXPECT_EQ(scriptNames(game.host.game), c.phrases);
        EXPECT_FALSE(dialog->isPlaying());
        // A dialog that never got under way keeps the index play stored, here first - 1, instead
        // of being marked as finished.
        EXPECT_EQ(dialog->phraseIndex(), c.playsAfterPlay ? Dialog::PHRASE_FINISHED : c.first - 1);
    }
}

TEST_F(DialogRuntime, APhraseLastsItsDelayAfterItsLastCommand)
{
    std::unique_ptr<Dialog> dialog = game.make("keeper", "timed");
    ASSERT_TRUE(dialog->play(1));
    double lateAt = -1.0;
    double endedAt = -1.0;
    for (double t = 0.0; t <= 8.0 && endedAt < 0.0; t += 0.1) {
        (void)dialog->update(game.host.at(t), 0);
        // Two calls mean that both "early" and "late" have run; the test on lateAt keeps the first
        // step at which this was seen.
        if (lateAt < 0.0 && game.host.game.scriptCalls.size() == 2)
            lateAt = t;
        if (!dialog->isPlaying())
            endedAt = t;
    }
    // The phrase starts at the first step; its command of 3 s runs once 3 s
    // have passed, and the phrase ends 1.5 s after that step.
    EXPECT_GE(lateAt, 3.0 - 1e-6);
    // The upper bounds leave about two steps of 0.1 s, as a step can land just before the due time
    // when the sums of 0.1 are rounded.
    EXPECT_LT(lateAt, 3.2);
    // Counted from the last command, the delay ends the phrase near 3 + 1.5 = 4.5 s; counted from
    // the phrase's start it would be over before "late" could run.
    EXPECT_GE(endedAt, lateAt + 1.5 - 1e-6);
    EXPECT_LT(endedAt, lateAt + 1.7);
}

TEST_F(DialogRuntime, APhraseWithANegativeDelayWaitsForSkip)
{
    std::unique_ptr<Dialog> dialog = game.make("keeper", "held");
    ASSERT_TRUE(dialog->play(1));
    game.run(*dialog, 0.0, 60.0, 0.5);
    EXPECT_TRUE(dialog->isPlaying());
    EXPECT_EQ(dialog->phraseIndex(), 1);
    game.takeEvents();

    // No skip program: the phrase is cut short and the next one follows.
    game.host.at(60.5);
    // skip ends the phrase within the call, so its finish event is there before another update.
    // The next phrase starts only when the dialog is stepped again.
    EXPECT_TRUE(dialog->skip());
    EXPECT_TRUE(game.logged("Warning: Can't play skip phrase 1 in dialog [keeper.held]: Skip program NOT defined"));
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{phraseFinished("keeper.held")}));
    // runToEnd gives -1 if the dialog is still playing at the limit, so a value from 0 up means it
    // finished.
    EXPECT_GE(game.runToEnd(*dialog, 61.0, 62.0), 0.0);
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{phraseStarted("keeper.held"), phraseFinished("keeper.held"),
                                     finished("keeper.held")}));
}

TEST_F(DialogRuntime, AnEmptyPhraseEndsAtTheNextStepAndAStoredNegativeDelayNeverRuns)
{
    std::unique_ptr<Dialog> quick = game.make("keeper", "quick");
    ASSERT_TRUE(quick->play(1));
    EXPECT_TRUE(quick->update(game.host.at(0.0), 0));
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{started("keeper.quick"), phraseStarted("keeper.quick")}));
    // The step that finishes a dialog in the normal course still returns true; false is what a
    // label that cannot be played gives.
    EXPECT_TRUE(quick->update(game.host.at(0.1), 0));
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{phraseFinished("keeper.quick"), finished("keeper.quick")}));

    // A hide stored as already started is never run and holds its phrase
    // until it is cut short, which does not run it either.
    std::unique_ptr<Dialog> stuck = game.make("keeper", "stuck");
    ASSERT_TRUE(stuck->play(1));
    // The phrase has a delay of 0 and would end at once if the stored -1 counted as done, so 30 s
    // of play show that it holds the phrase.
    game.run(*stuck, 0.0, 30.0, 0.5);
    EXPECT_TRUE(stuck->isPlaying());
    EXPECT_TRUE(stuck->stop());
    EXPECT_FALSE(stuck->isPlaying());
    // Neither the steps nor the stop ran the hide.
    EXPECT_TRUE(game.host.game.calls.empty());
}

TEST_F(DialogRuntime, SkipCutsThePhrasePlaysItsSkipProgramAndStopPlaysTheEndPhrase)
{
    const char* full = "keeper.talk";
    std::unique_ptr<Dialog> dialog = game.make("keeper", "talk");
    RecordedDialogGame& world = game.host.game;
    ASSERT_TRUE(dialog->play(1));
    // The label is loaded by the first update, not by play. Until then skip succeeds without
    // effect and the index stays at 0.
    EXPECT_TRUE(dialog->skip()) << "nothing loaded yet: nothing to skip";
    EXPECT_EQ(dialog->phraseIndex(), 0);
    game.run(*dialog, 0.0, 1.0);
    EXPECT_EQ(world.speaking, (std::set<int32_t>{5}));
    EXPECT_EQ(game.takeEvents(),
        (std::vector<std::string>{started(full), phraseStarted(full),
            "Dialog.onSubtitleStarted: subtitleStarted('keeper.talk', 'keeper', 'hello');"}));

    // The hide due at 5 s takes effect at once, the voice due at 6 s never
    // starts, the one speaking stops.
    world.calls.clear();
    game.host.at(1.05);
    EXPECT_TRUE(dialog->skip());
    // The order matters: the running voice is stopped before the pending hide is applied. The hide
    // is carried out early so that the game ends up as if the phrase had played through.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"stopVoice 5", "hide 6 []"}));
    EXPECT_TRUE(world.speaking.empty());
    EXPECT_EQ(game.takeEvents(),
        (std::vector<std::string>{"Dialog.onSubtitleFinished: subtitleFinished('keeper.talk', 'keeper', 'hello');",
            phraseFinished(full)}));
    // The flag marks the skip program as one that must run to its end, which is why both calls
    // below are refused.
    EXPECT_EQ(dialog->flags() & Dialog::FLAG_FINAL_PROGRAM, Dialog::FLAG_FINAL_PROGRAM);
    EXPECT_FALSE(dialog->skip()) << "during the skip program";
    EXPECT_FALSE(dialog->stop()) << "during the skip program";

    // The skip program as a program of its own, then the next phrases up to
    // the one that waits.
    world.scriptCalls.clear();
    game.run(*dialog, 1.1, 3.0);
    EXPECT_EQ(scriptNames(world), (std::vector<std::string>{"skipped", "plain", "bare"}));
    // The skip program posts a start and finish pair of its own, "plain" posts the next, and
    // "bare" only starts because its delay is negative.
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{phraseStarted(full), phraseFinished(full),
                                     phraseStarted(full), phraseFinished(full), phraseStarted(full)}));
    EXPECT_EQ(dialog->phraseIndex(), 3);

    // Stop: the end phrase plays, then the dialog finishes.
    EXPECT_TRUE(dialog->stop());
    // stop moves the index straight to "#end", the fourth phrase, without waiting for an update.
    EXPECT_EQ(dialog->phraseIndex(), 4);
    EXPECT_FALSE(dialog->stop()) << "during the end phrase";
    EXPECT_FALSE(dialog->skip()) << "during the end phrase";
    // Carries on from 3.1, after the last step of the run before, so the clock never goes back
    // under the dialog.
    EXPECT_GE(game.runToEnd(*dialog, 3.1, 4.0), 0.0);
    EXPECT_EQ(scriptNames(world), (std::vector<std::string>{"skipped", "plain", "bare", "ending"}));
    // The first event belongs to "bare", cut by stop; the pair after it is the end phrase.
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{phraseFinished(full), phraseStarted(full),
                                     phraseFinished(full), finished(full)}));
    EXPECT_EQ(dialog->phraseIndex(), Dialog::PHRASE_FINISHED);

    // A finished dialog plays again.
    EXPECT_TRUE(dialog->play(4));
    EXPECT_GE(game.runToEnd(*dialog, 4.1, 5.0), 0.0);
    EXPECT_EQ(scriptNames(world).back(), "ending") << "the end phrase also plays in the normal course";
}

TEST_F(DialogRuntime, StopWithoutAnEndPhraseFinishesAtOnceAndRefusesWhenNotPlaying)
{
    std::unique_ptr<Dialog> dialog = game.make("keeper", "noend");
    // Refused before play, with a message that names no dialog.
    EXPECT_FALSE(dialog->stop());
    EXPECT_EQ(game.log->lastText(), "Can't stop dialog: play first");
    ASSERT_TRUE(dialog->play(1));
    EXPECT_FALSE(dialog->play(1));
    EXPECT_EQ(game.log->lastText(), "Dialog[keeper.noend]: Can't play: Stop first");
    game.run(*dialog, 0.0, 1.0);
    game.takeEvents();
    // Without a phrase "#end" there is nothing left to play, so both finish events are posted
    // inside this call and no update is needed.
    EXPECT_TRUE(dialog->stop());
    EXPECT_FALSE(dialog->isPlaying());
    EXPECT_EQ(game.takeEvents(),
        (std::vector<std::string>{phraseFinished("keeper.noend"), finished("keeper.noend")}));
}

TEST_F(DialogRuntime, ALabelThatCannotBePlayedFinishesAtTheFirstUpdate)
{
    // Two kinds of failure: data that cannot be read, and readable data whose label is missing or
    // has no phrases. The null label gives an empty name, so its message has empty brackets and
    // its events an empty argument.
    const struct {
        const char* data;
        const char* label; // null: restored from a saved game
        const char* message;
        const char* full;
    } cases[] = {
        {"nowhere", "greeting", "Can't read dialog [nowhere.greeting] data", "nowhere.greeting"},
        {"broken", "greeting", "Can't read dialog [broken.greeting] data", "broken.greeting"},
        {"keeper", "missing", "Can't play dialog [keeper.missing] label missing: Label not found", "keeper.missing"},
        {"keeper", "empty", "Can't play dialog [keeper.empty] label empty: Label is EMPTY", "keeper.empty"},
        {"keeper", nullptr, "Can't play dialog [] label : Label not found", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The data manager makes no dialog of a missing file: that one is
        // made by hand.
        std::unique_ptr<Dialog> dialog = std::string(c.data) == "nowhere"
            ? std::make_unique<Dialog>(game.entry(c.data), game.host, 7, c.label)
            : game.make(c.data, c.label);
        ASSERT_NE(dialog, nullptr);
        // Set here because the dialog made by hand does not pass through make, which sets the
        // handlers of the others.
        dialog->setHandler(DIALOG_ON_STARTED, "started");
        dialog->setHandler(DIALOG_ON_FINISHED, "finished");
        ASSERT_TRUE(dialog->play(1));
        game.log->clear();
        // False tells the caller that nothing could be played. The dialog is finished all the
        // same, so a script waiting for the finish event still gets it.
        EXPECT_FALSE(dialog->update(game.host.at(0.0), 0));
        EXPECT_TRUE(game.logged(c.message));
        EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{started(c.full), finished(c.full)}));
        EXPECT_EQ(dialog->phraseIndex(), Dialog::PHRASE_FINISHED);
    }
}

TEST_F(DialogRuntime, ARestoredIndexPastEveryLabelFinishesWithoutWrappingRound)
{
    // "three" has three phrases, so 3 is the first index with no phrase after it. The largest
    // int32 has no successor: adding one must not turn it into a negative index.
    for (const int32_t index : {3, 1000, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(index);
        std::unique_ptr<Dialog> dialog = game.make("keeper", "three");
        // Stands in for a loaded game: the index is set without play, so no start event is posted
        // and the finish event comes alone.
        dialog->restoreState(index, 0);
        EXPECT_TRUE(dialog->update(game.host.at(0.0), 0));
        EXPECT_EQ(dialog->phraseIndex(), Dialog::PHRASE_FINISHED);
        EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{finished("keeper.three")}));
    }
}

TEST_F(DialogRuntime, AnEventWithoutHandlerIsLoggedInsteadOfPosted)
{
    // Made without handlers and given just one, so the other events of the same run have to show
    // up in the log.
    std::unique_ptr<Dialog> dialog = game.make("keeper", "three", false);
    dialog->setHandler(DIALOG_ON_FINISHED, "done");
    ASSERT_TRUE(dialog->play(3));
    EXPECT_GE(game.runToEnd(*dialog, 0.0, 1.0), 0.0);
    EXPECT_EQ(game.takeEvents(), (std::vector<std::string>{"Dialog.onFinished: done('keeper.three');"}));
    EXPECT_TRUE(game.logged("Dialog.onStarted (skip event)"));
    EXPECT_TRUE(game.logged("Dialog.onPhraseStarted (skip event)"));
    EXPECT_TRUE(game.logged("--------- phrase 3 -------"));
}

TEST_F(DialogRuntime, FinishingHandsTheCameraBackUnlessTheDialogKeepsIt)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        game.host.game.calls.clear();
        std::unique_ptr<Dialog> dialog = game.make("keeper", "camera");
        // Must be set before play, as it decides what the camera command leaves in the flags.
        dialog->setDontRestoreCamera(keep);
        ASSERT_TRUE(dialog->play(1));
        EXPECT_GE(game.runToEnd(*dialog, 0.0, 1.0), 0.0);
        const std::vector<std::string> expected = keep
            ? std::vector<std::string>{"camera 1 [3 cam_quay *keeper]"}
            : std::vector<std::string>{"camera 1 [3 cam_quay *keeper]", "stopCameraBlender"};
        EXPECT_EQ(game.host.game.calls, expected);
        // The flag stays set after the camera was handed back. A dialog that keeps the camera does
        // not carry it, although the same camera command ran.
        EXPECT_EQ((dialog->flags() & Dialog::FLAG_CAMERA_CHANGED) != 0, !keep);
    }
}

TEST_F(DialogRuntime, PushRegistersWithTheDataEntryOnce)
{
    ResourceEntry& entry = game.entry("keeper");
    std::unique_ptr<Dialog> dialog = game.make("keeper", "three");
    EXPECT_FALSE(dialog->pop());
    EXPECT_EQ(game.log->lastText(), "Can't pop dialog [keeper.three]: push first");
    EXPECT_TRUE(dialog->push());
    EXPECT_TRUE(dialog->pushed());
    // push lists the dialog as an owner of its data entry. The refused second push must leave the
    // count at 1, or a single pop would not empty the list.
    EXPECT_EQ(entry.owners().count(), 1);
    EXPECT_FALSE(dialog->push());
    EXPECT_EQ(game.log->lastText(), "Can't push dialog [keeper.three] twice");
    EXPECT_EQ(entry.owners().count(), 1);
    EXPECT_TRUE(dialog->pop());
    EXPECT_FALSE(dialog->pushed());
    EXPECT_EQ(entry.owners().count(), 0);

    // A dialog destroyed while pushed leaves the entry's list.
    EXPECT_TRUE(dialog->push());
    // Destruction has to take the dialog off the list itself, or the entry would keep a pointer to
    // a dead dialog.
    dialog.reset();
    EXPECT_EQ(entry.owners().count(), 0);

    // A restored dialog that says it was pushed: refused by push, and
    // counted as popped although the entry never listed it.
    std::unique_ptr<Dialog> restored = game.make("keeper", nullptr);
    // Sets the flag without telling the entry, as loading a saved game does, so flag and owner
    // list disagree.
    restored->restoreState(Dialog::PHRASE_NEVER_PLAYED, Dialog::FLAG_PUSHED);
    EXPECT_FALSE(restored->push());
    EXPECT_EQ(game.log->lastText(), "Can't push dialog [] twice");
    game.log->clear();
    EXPECT_TRUE(restored->pop());
    // Comparing the whole log shows that this is the only message: the mismatch is reported once
    // and the flag is cleared anyway.
    EXPECT_EQ(loggedTexts(game.log.get()),
        (std::vector<std::string>{"Can't delete dialog [] from dialog data references list [keeper]"}));
    EXPECT_FALSE(restored->pushed());
}

} // namespace
} // namespace kv::test
