// A dialog's commands acting on a recorded game: the trace of each, the
// objects they resolve through the dialog's aliases, voices with their
// subtitles and speakers, sounds, camera lists, script calls, and a phrase
// program stepped and cut short.
#include "DialogCommandFakes.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "story/DialogCommandCall.h"
#include "story/DialogCommandVoice.h"
#include "support/LoggedTexts.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Runs DialogCommands on the recorded game and dialog and compares the log, the calls and the
// subtitle events. Most simple commands go through execute once and end as done or invalid, while
// a voice or sound keeps its kind and a changed delay until checkCompletion finds it over. runDue
// walks a list of commands by the time since the phrase began, and stopAll cuts the list short.
// The links below join the two fakes: the dialog turns a name into a link and the game says what
// the link is.
constexpr int32_t KEEPER = 7;
constexpr int32_t LAMP = 9;
constexpr int32_t FIRE = 11;

// The delay counts in seconds from the start of the phrase.
DialogCommand command(int32_t kind, float delay, std::string object, std::string text)
{
    DialogCommand made;
    made.kind = kind;
    made.delay = delay;
    made.object = std::move(object);
    made.text = std::move(text);
    return made;
}

// Sets the game clock only; the other parts of the time keep their defaults.
CurrentTime at(double seconds)
{
    CurrentTime time;
    time.game.time = seconds;
    return time;
}

// The member order matters: commands is built on game, so game has to be declared before it and
// outlive it.
struct DialogCommandsTest : ::testing::Test {
    ScopedLogger log;
    RecordedDialogGame game;
    RecordedDialog dialog;
    DialogCommands commands{game};
    // The index shows in traces as (2) and ends the names of sounds, the id is what a voice
    // without text speaks, and 10.0 is the start that elapsed time is counted from.
    DialogCommandPhrase phrase{2, "intro\\welcome", 10.0};

    DialogCommandsTest()
    {
        game.addModel(KEEPER, "keeper");
        game.addObject(LAMP, "lamp");
        game.addObject(FIRE, "fire");
        // These links have to match the ones added to the game above, or a name would resolve to
        // an object the game does not know.
        dialog.sceneObjects = {{"keeper", KEEPER}, {"lamp", LAMP}, {"fire", FIRE}};
    }

    // The default of 10.5 is half a second into the phrase, which is the 0.5 at the head of the
    // traces.
    bool run(DialogCommand& c, double seconds = 10.5, bool stop = false)
    {
        return commands.execute(dialog, phrase, c, at(seconds), stop);
    }
    // Meant for a command that run has already started; stop asks for it to end now, even if it
    // still plays.
    void check(DialogCommand& c, double seconds, bool stop = false)
    {
        commands.checkCompletion(dialog, phrase, c, at(seconds), stop);
    }
    std::vector<std::string> texts() { return loggedTexts(log.get()); }
};

TEST_F(DialogCommandsTest, WritesOneTraceForEachCommandAndMarksItsOutcome)
{
    DialogCommand hide = command(DIALOG_COMMAND_HIDE, 0.0f, "lamp", "glass");
    EXPECT_TRUE(run(hide));
    EXPECT_EQ(hide.kind, DIALOG_COMMAND_DONE);

    // An empty object name resolves to link 0. At 12.25 the phrase is 2.25 seconds old, which the
    // trace prints as 2.2.
    DialogCommand anim = command(DIALOG_COMMAND_ANIM, 0.0f, "", "wave");
    EXPECT_FALSE(run(anim, 12.25));
    EXPECT_EQ(anim.kind, DIALOG_COMMAND_INVALID);

    DialogCommand strange = command(14, 0.0f, "lamp", "x");
    EXPECT_FALSE(run(strange));
    EXPECT_EQ(strange.kind, DIALOG_COMMAND_INVALID);

    // A failure logs its reason first and its FAILED trace second, so tests below read the reason
    // from the first text. An unknown kind has the trace alone.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "0.5#                lamp >>                 hide(glass)\t\t\t>>>  "
                           "keeper.greeting:greeting[[DLG_CMD]](2)>",
                           "Can't play animation on zero object",
                           "2.2#FAILED>>>    keeper.greeting:greeting[[DLG_CMD]](2)>  #>> anim(wave)",
                           "0.5#FAILED>>>    keeper.greeting:greeting[[DLG_CMD]](2)>  #lamp>> -- invalid command --(x)",
                       }));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"hide 9 [glass]"}));
}

TEST_F(DialogCommandsTest, KindsOutsideTheTableFailAsInvalid)
{
    // Takes both ends of the integer range as well as the values near the table, since a kind used
    // as an index without a check would read outside it.
    for (const int32_t kind : {INT32_MIN, -1, 0, 14, 15, 99, INT32_MAX}) {
        SCOPED_TRACE(kind);
        log->clear();
        DialogCommand strange = command(kind, 0.0f, "lamp", "x");
        EXPECT_FALSE(run(strange));
        EXPECT_EQ(strange.kind, DIALOG_COMMAND_INVALID);
        EXPECT_EQ(texts(), (std::vector<std::string>{"0.5#FAILED>>>    keeper.greeting:greeting[[DLG_CMD]](2)>  "
                                                     "#lamp>> -- invalid command --(x)"}));
    }
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(DialogCommandsTest, LongTextsReachTheGameWhole)
{
    const std::string longText(5000, 'a');
    // Without an object the voice is a scene sound. The group before the backslash stays in the
    // file path but is left out of the scene name.
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.0f, "", "group\\" + longText);
    EXPECT_TRUE(run(voice));
    DialogCommand sound = command(DIALOG_COMMAND_SOUND, 0.0f, "", longText);
    EXPECT_TRUE(run(sound));
    DialogCommand call = command(DIALOG_COMMAND_SCRIPT, 0.0f, "", longText + " " + longText);
    EXPECT_TRUE(run(call));
    // Two calls, not three: the script command is recorded in scriptCalls.
    ASSERT_EQ(game.calls.size(), 2u);
    EXPECT_EQ(game.calls[0], "sound voice keeper.greeting." + longText + " <- group\\" + longText);
    EXPECT_EQ(game.calls[1], "sound effect keeper.greeting." + longText + ".2 <- " + longText);
    // The call's name and arguments are cut to their 127-character fields.
    ASSERT_EQ(game.scriptCalls.size(), 1u);
    // The function field holds 127 characters, 4 for dlg_ and 123 for the name. The space lies far
    // beyond the cut, so no argument is found and nul is passed.
    EXPECT_EQ(game.scriptCalls[0],
        "dialog call: dlg_" + std::string(123, 'a') + "('keeper.greeting', 'keeper', 'nul');");
}

TEST_F(DialogCommandsTest, ObjectCommandsReachTheirObjectsAndFailWhenTheGameRefuses)
{
    struct Case {
        int32_t kind;
        const char* object;
        const char* text;
        const char* call;
    };
    const Case cases[] = {
        {DIALOG_COMMAND_HIDE, "lamp", "", "hide 9 []"},
        {DIALOG_COMMAND_SHOW, "lamp", "glass", "show 9 [glass]"},
        {DIALOG_COMMAND_TELEPORT, "keeper", "wp_door", "teleport 7 wp_door"},
        {DIALOG_COMMAND_PLAY, "fire", "", "play 11"},
        {DIALOG_COMMAND_STOP, "fire", "", "pause 11"},
        {DIALOG_COMMAND_RESET, "fire", "", "reset 11"},
        {DIALOG_COMMAND_ANIM, "keeper", "wave", "anim 7 wave"},
        {DIALOG_COMMAND_FACE, "keeper", "smile", "face 7 smile"},
    };
    // A refusal by the game changes the outcome, not the request: the same single call is made in
    // both rounds, and the command ends invalid instead of done.
    for (const bool refuse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dialogCommandKindName(c.kind)) + (refuse ? " refused" : ""));
            game.calls.clear();
            game.refuseAll = refuse;
            DialogCommand made = command(c.kind, 0.0f, c.object, c.text);
            EXPECT_EQ(run(made), !refuse);
            EXPECT_EQ(made.kind, refuse ? DIALOG_COMMAND_INVALID : DIALOG_COMMAND_DONE);
            EXPECT_EQ(game.calls, (std::vector<std::string>{c.call}));
        }
    }
}

TEST_F(DialogCommandsTest, AnimationsNeedAModel)
{
    struct Case {
        int32_t kind;
        const char* object;
        const char* message;
    };
    // The messages tell two failures apart: ghost is not in the scene and resolves to 0, while
    // stale resolves to link 99, for which the game has no object and so no name to print.
    const Case cases[] = {
        {DIALOG_COMMAND_ANIM, "", "Can't play animation on zero object"},
        {DIALOG_COMMAND_ANIM, "ghost", "Can't play animation on zero object"},
        {DIALOG_COMMAND_ANIM, "lamp", "Can't play animation for non-model object [lamp]"},
        {DIALOG_COMMAND_ANIM, "stale", "Can't play animation for non-model object [NULL]"},
        {DIALOG_COMMAND_FACE, "", "Can't play face animation on zero object"},
        {DIALOG_COMMAND_FACE, "lamp", "Can't play face animation for non-model object [lamp]"},
        {DIALOG_COMMAND_FACE, "stale", "Can't play face animation for non-model object [NULL]"},
    };
    // A link whose object has gone.
    dialog.sceneObjects["stale"] = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        log->clear();
        DialogCommand made = command(c.kind, 0.0f, c.object, "wave");
        EXPECT_FALSE(run(made));
        // The reason and the FAILED trace; only the reason differs in a way worth comparing.
        ASSERT_EQ(texts().size(), 2u);
        EXPECT_EQ(texts()[0], c.message);
    }
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(DialogCommandsTest, ResolvesEachNameOnceAndNothingInStillframe)
{
    DialogCommand first = command(DIALOG_COMMAND_HIDE, 0.0f, "lamp", "");
    DialogCommand second = command(DIALOG_COMMAND_SHOW, 0.0f, "lamp", "");
    EXPECT_TRUE(run(first));
    EXPECT_TRUE(run(second));
    // The second command found lamp among the aliases the first one left.
    EXPECT_EQ(dialog.lookups, 1);

    // From here each name counts as link 0, even keeper, which is a model in the scene.
    game.isStillframe = true;
    game.calls.clear();
    log->clear();
    DialogCommand anim = command(DIALOG_COMMAND_ANIM, 0.0f, "keeper", "wave");
    EXPECT_FALSE(run(anim));
    EXPECT_EQ(texts().front(), "Can't play animation on zero object");
    // Without its speaker a voice plays as a scene sound.
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.0f, "keeper", "keeper\\hello");
    EXPECT_TRUE(run(voice));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"sound voice keeper.greeting.hello <- keeper\\hello"}));
    // A scene sound belongs to nobody, so the speaker is not changed.
    EXPECT_EQ(dialog.currentSpeaker, 0);
}

TEST_F(DialogCommandsTest, AVoiceOnAModelSpeaksUntilItsVoiceStops)
{
    // Another speaker is set first so that the move from current to previous can be seen.
    dialog.currentSpeaker = 3;
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.25f, "keeper", "keeper\\hello");
    EXPECT_TRUE(run(voice));
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_VOICE);
    // A started voice is marked in its delay as -100 minus the old value, so 0.25 becomes -100.25.
    // The kind has to stay VOICE for later checks to find it.
    EXPECT_FLOAT_EQ(voice.delay, -100.25f);
    EXPECT_EQ(dialog.currentSpeaker, KEEPER);
    EXPECT_EQ(dialog.previousSpeaker, 3);
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"subtitleStarted keeper.greeting [keeper] [hello]"}));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"voice 7 keeper\\hello"}));

    check(voice, 11.0);
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_VOICE);
    EXPECT_EQ(dialog.events.size(), 1u);

    // The voice runs out by itself. The check still calls stopVoice and closes the subtitle.
    game.speaking.clear();
    log->clear();
    check(voice, 12.0);
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(dialog.events.back(), "subtitleFinished keeper.greeting [keeper] [hello]");
    EXPECT_EQ(game.calls.back(), "stopVoice 7");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dialog: Stopped voice [keeper.greeting.hello]"}));
}

// Stillframe resolves no objects, yet a voice already speaking through its
// model has to end there, not as a scene sound that never played; and one
// that started as a scene sound stays one when the camera leaves Stillframe.
TEST_F(DialogCommandsTest, AVoiceEndsWhereItStartedWhateverTheCameraDoesMeanwhile)
{
    DialogCommand spoken = command(DIALOG_COMMAND_VOICE, 0.0f, "keeper", "keeper\\hello");
    ASSERT_TRUE(run(spoken));
    game.isStillframe = true;
    check(spoken, 11.0);
    EXPECT_EQ(spoken.kind, DIALOG_COMMAND_VOICE) << "the model still speaks";
    EXPECT_EQ(dialog.events.size(), 1u);

    game.calls.clear();
    // The copy carries the started state with it, so the model's voice is stopped through link 7
    // although keeper no longer resolves.
    std::vector<DialogCommand> program{spoken};
    commands.stopAll(dialog, phrase, program, at(11.5));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"stopVoice 7"}));
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"subtitleStarted keeper.greeting [keeper] [hello]",
                                                       "subtitleFinished keeper.greeting [keeper] [hello]"}));
    // The command is done by now, so a second stop must not report the subtitle's end again.
    commands.stopAll(dialog, phrase, program, at(12.0));
    EXPECT_EQ(dialog.events.size(), 2u) << "the subtitle closes once";

    // Stillframe is still on, so the same command now starts as a scene sound with no speaker.
    DialogCommand heard = command(DIALOG_COMMAND_VOICE, 0.0f, "keeper", "keeper\\hello");
    ASSERT_TRUE(run(heard));
    game.isStillframe = false;
    game.calls.clear();
    check(heard, 11.0);
    EXPECT_EQ(heard.kind, DIALOG_COMMAND_VOICE) << "the scene sound still plays";
    // The stop flag ends it while it plays. The single call expected below shows that keeper,
    // which resolves again, gets no stopVoice.
    check(heard, 11.5, true);
    EXPECT_EQ(heard.kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"delete voice keeper.greeting.hello"}));
    EXPECT_TRUE(game.playingSounds.empty());
}

TEST_F(DialogCommandsTest, AVoiceWithoutTextSpeaksThePhraseId)
{
    // The phrase id is split like a text: intro becomes the group and welcome the name.
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.0f, "keeper", "");
    EXPECT_TRUE(run(voice));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"voice 7 intro\\welcome"}));
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"subtitleStarted keeper.greeting [intro] [welcome]"}));
}

TEST_F(DialogCommandsTest, AVoiceThatCannotStartFailsAndNeverClosesItsSubtitle)
{
    struct Case {
        const char* object;
        const char* text;
        bool refuse;
        const char* message;
        const char* subtitle;
    };
    // The subtitle starts before the voice is tried, so each failure leaves its start event. A
    // name without a backslash gives an empty group and an empty name.
    const Case cases[] = {
        {"keeper", "hello", false, "INVALID dialog phrase voice name [hello]",
            "subtitleStarted keeper.greeting [] []"},
        {"lamp", "keeper\\hello", false, "Can't play voice [keeper\\hello] for not-model object [lamp]",
            "subtitleStarted keeper.greeting [keeper] [hello]"},
        {"keeper", "keeper\\hello", true, "Can't play voice [keeper\\hello] for object [keeper]",
            "subtitleStarted keeper.greeting [keeper] [hello]"},
        {"", "keeper\\hello", true, "Can't play voice [keeper\\hello]",
            "subtitleStarted keeper.greeting [keeper] [hello]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        log->clear();
        dialog.events.clear();
        game.refuseAll = c.refuse;
        DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.0f, c.object, c.text);
        EXPECT_FALSE(run(voice));
        EXPECT_EQ(voice.kind, DIALOG_COMMAND_INVALID);
        ASSERT_EQ(texts().size(), 2u);
        EXPECT_EQ(texts()[0], c.message);
        // Exactly one event: a failed voice is invalid, not started, so no finish follows.
        EXPECT_EQ(dialog.events, (std::vector<std::string>{c.subtitle}));
        // The speaker changes only once a voice has really started, so a failure leaves it at 0.
        EXPECT_EQ(dialog.currentSpeaker, 0);
    }
}

TEST_F(DialogCommandsTest, AQuietVoiceLastsItsDelayAndItsRecording)
{
    // With quiet voices the end is reckoned by the clock: start 10.0, delay 1.0 and recording 2.0
    // make 13.0. So 12.9 is too early and 13.0 is enough.
    game.quiet = true;
    game.recordingSeconds = 2.0;
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 1.0f, "keeper", "keeper\\hello");
    ASSERT_TRUE(run(voice, 11.0));
    // Nothing is speaking any more, so only the reckoned time keeps the command open at 12.9.
    game.speaking.clear();
    check(voice, 12.9);
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_VOICE);
    check(voice, 13.0);
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(dialog.events.back(), "subtitleFinished keeper.greeting [keeper] [hello]");
}

TEST_F(DialogCommandsTest, AQuietVoiceCutShortClosesItsSubtitleAtOnce)
{
    game.quiet = true;
    game.recordingSeconds = 5.0;
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.0f, "", "keeper\\hello");
    ASSERT_TRUE(run(voice, 10.0));
    // By the clock this voice would last until 15.0; the stop flag overrides that at 11.0.
    check(voice, 11.0, true);
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(dialog.events.back(), "subtitleFinished keeper.greeting [keeper] [hello]");
}

TEST_F(DialogCommandsTest, AVoiceWithoutSpeakerIsASceneSoundDeletedWhenCut)
{
    DialogCommand voice = command(DIALOG_COMMAND_VOICE, 0.0f, "", "keeper\\hello");
    ASSERT_TRUE(run(voice));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"sound voice keeper.greeting.hello <- keeper\\hello"}));
    check(voice, 11.0);
    EXPECT_EQ(voice.kind, DIALOG_COMMAND_VOICE);

    // stopAll takes a list, so the started voice is copied into one and its outcome is read from
    // the copy.
    std::vector<DialogCommand> program{voice};
    commands.stopAll(dialog, phrase, program, at(11.5));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(game.calls.back(), "delete voice keeper.greeting.hello");
    EXPECT_TRUE(game.playingSounds.empty());
    EXPECT_EQ(dialog.events.back(), "subtitleFinished keeper.greeting [keeper] [hello]");
}

TEST_F(DialogCommandsTest, ASoundIsAnEffectNamedByItsPhraseAndFollowsItsObject)
{
    // The index ends the sound's name, so the same file in two phrases gives two scene sounds.
    // Voice names carry no index.
    phrase.index = 3;
    DialogCommand bell = command(DIALOG_COMMAND_SOUND, 0.5f, "lamp", "bell");
    EXPECT_TRUE(run(bell));
    EXPECT_FLOAT_EQ(bell.delay, -100.5f);
    DialogCommand free = command(DIALOG_COMMAND_SOUND, 0.0f, "", "wind");
    EXPECT_TRUE(run(free));
    // The sound has to exist before it can be tied to an object, so the link call comes second.
    // Without an object there is no link call at all.
    EXPECT_EQ(game.calls, (std::vector<std::string>{
                              "sound effect keeper.greeting.bell.3 <- bell",
                              "link effect keeper.greeting.bell.3 -> 9",
                              "sound effect keeper.greeting.wind.3 <- wind",
                          }));
    check(bell, 11.0);
    EXPECT_EQ(bell.kind, DIALOG_COMMAND_SOUND);
    // Takes both sounds out of the playing set, as if they had run out, but only bell is checked
    // afterwards.
    game.playingSounds.clear();
    log->clear();
    check(bell, 12.0);
    EXPECT_EQ(bell.kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(game.calls.back(), "delete effect keeper.greeting.bell.3");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dialog: Stopped sound [keeper.greeting.bell.3]"}));

    // The refused sound fails at its start, so it is never linked to the lamp.
    game.refuseAll = true;
    log->clear();
    DialogCommand refused = command(DIALOG_COMMAND_SOUND, 0.0f, "lamp", "bell");
    EXPECT_FALSE(run(refused));
    EXPECT_EQ(texts().front(), "Can't play sound [bell] for object [lamp]");
}

TEST_F(DialogCommandsTest, ScriptCommandsCallTheirDialogFunctions)
{
    struct Case {
        const char* object;
        const char* text;
        const char* call;
    };
    // The text is cut at its first space: the word before it names the function and the rest,
    // spaces included, is one argument. A space at the very start does not cut. The dialog's full
    // name and data name always come first, and a resolved object's name comes last.
    const Case cases[] = {
        {"", "foo bar", "dlg_foo('keeper.greeting', 'keeper', 'bar');"},
        {"keeper", "foo bar baz", "dlg_foo('keeper.greeting', 'keeper', 'bar baz', 'keeper');"},
        {"", "foo", "dlg_foo('keeper.greeting', 'keeper', 'nul');"},
        {"", " foo", "dlg_ foo('keeper.greeting', 'keeper', 'nul');"},
        // A name that resolves to nothing passes no object.
        {"ghost", "foo bar", "dlg_foo('keeper.greeting', 'keeper', 'bar');"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game.scriptCalls.clear();
        DialogCommand call = command(DIALOG_COMMAND_SCRIPT, 0.0f, c.object, c.text);
        EXPECT_TRUE(run(call));
        EXPECT_EQ(game.scriptCalls, (std::vector<std::string>{std::string("dialog call: ") + c.call}));
    }
}

TEST_F(DialogCommandsTest, ScriptCallTextsAreCutToTheirFields)
{
    const std::string longWord(200, 'w');
    // The whole text is cut to 127 characters before it is split, which explains the three lengths
    // tested here.
    const DialogScriptCall word = splitDialogScriptCall(longWord);
    EXPECT_EQ(word.function, std::string(127, 'w'));
    EXPECT_EQ(word.argument, "nul");
    // The space lies beyond what is kept.
    const DialogScriptCall late = splitDialogScriptCall(longWord + " arg");
    EXPECT_EQ(late.function, std::string(127, 'w'));
    EXPECT_EQ(late.argument, "nul");
    // Of the 127 characters kept, "go" and the space take 3, which leaves 124 for the argument.
    const DialogScriptCall split = splitDialogScriptCall("go " + longWord);
    EXPECT_EQ(split.function, "go");
    EXPECT_EQ(split.argument, std::string(124, 'w'));
}

TEST_F(DialogCommandsTest, CameraCommandsMarkTheViewForHandBackUnlessKept)
{
    struct Case {
        DialogCameraResult result;
        bool keep;
        bool succeeds;
        bool marked;
    };
    // The view is marked once the list has parsed, even if the game then refuses it, because the
    // camera may need handing back. A list that does not parse, or a dialog that keeps its camera,
    // leaves no mark.
    const Case cases[] = {
        {DialogCameraResult::Played, false, true, true},
        {DialogCameraResult::Refused, false, false, true},
        {DialogCameraResult::Played, true, true, false},
        {DialogCameraResult::Refused, true, false, false},
        {DialogCameraResult::NotParsed, false, false, false},
    };
    for (const Case& c : cases) {
        // Result times ten plus the keep flag gives each case its own number in a failure message.
        SCOPED_TRACE(static_cast<int>(c.result) * 10 + c.keep);
        log->clear();
        game.cameraResult = c.result;
        dialog.keepCamera = c.keep;
        // The same dialog serves all cases, so a mark left by the one before has to be removed.
        dialog.cameraChanged = false;
        DialogCommand camera = command(DIALOG_COMMAND_CAMERA, 0.0f, "", "1 [3 cam_quay]");
        EXPECT_EQ(run(camera), c.succeeds);
        EXPECT_EQ(dialog.cameraChanged, c.marked);
        EXPECT_EQ(game.calls.back(), "camera 1 [3 cam_quay]");
        if (c.result == DialogCameraResult::NotParsed) {
            EXPECT_EQ(texts().front(), "Can't get command camera stack data");
        }
    }
}

TEST_F(DialogCommandsTest, LookSetsTheActorsLookAndAlwaysSucceeds)
{
    // Even a refused look counts as done, so a phrase does not fail over it. The look text is
    // handed on with its case unchanged.
    dialog.aimAnswer = false;
    DialogCommand look = command(DIALOG_COMMAND_LOOK, 0.0f, "speaker", "Visitor");
    EXPECT_TRUE(run(look));
    EXPECT_EQ(dialog.looks, (std::vector<std::string>{"speaker Visitor"}));
}

TEST_F(DialogCommandsTest, AProgramStepsByElapsedTimeAndWaitsForItsVoices)
{
    std::vector<DialogCommand> program{
        command(DIALOG_COMMAND_VOICE, 0.0f, "keeper", "keeper\\hello"),
        command(DIALOG_COMMAND_HIDE, 1.0f, "lamp", ""),
        // Stored as already started: judged by its completion check alone.
        command(DIALOG_COMMAND_VOICE, -1.0f, "", "keeper\\old"),
    };
    // Half a second in, the first voice starts and the hide waits for 1.0. The third command
    // counts as started, is found not playing and is closed at once with a delete call.
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, at(10.5)));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_VOICE);
    EXPECT_EQ(program[1].kind, DIALOG_COMMAND_HIDE);
    EXPECT_EQ(program[2].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"voice 7 keeper\\hello", "delete voice keeper.greeting.old"}));

    // Exactly 1.0 second has passed, which is enough for a delay of 1.0. The answer stays true
    // while the keeper speaks.
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, at(11.0)));
    EXPECT_EQ(program[1].kind, DIALOG_COMMAND_DONE);
    game.speaking.clear();
    // False tells the caller that nothing is left to wait for, now that the voice has ended.
    EXPECT_FALSE(commands.runDue(dialog, phrase, program, at(11.5)));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
}

TEST_F(DialogCommandsTest, AFailedCommandHoldsItsStepOnlyOnce)
{
    std::vector<DialogCommand> program{command(DIALOG_COMMAND_ANIM, 0.0f, "", "wave")};
    // The step that tries the command answers true even though it fails. The next one finds it
    // invalid, does not try it again and answers false.
    EXPECT_TRUE(commands.runDue(dialog, phrase, program, at(10.5)));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_INVALID);
    EXPECT_FALSE(commands.runDue(dialog, phrase, program, at(10.6)));
}

TEST_F(DialogCommandsTest, CuttingAProgramShortAppliesItsPendingCommandsButStartsNoSound)
{
    std::vector<DialogCommand> program{
        command(DIALOG_COMMAND_VOICE, 0.0f, "keeper", "keeper\\hello"),
        command(DIALOG_COMMAND_HIDE, 5.0f, "lamp", ""),
        command(DIALOG_COMMAND_VOICE, 5.0f, "keeper", "keeper\\later"),
        command(DIALOG_COMMAND_SOUND, 5.0f, "", "bell"),
        // Never runs by itself: a negative delay that is no started sound.
        command(DIALOG_COMMAND_SHOW, -2.0f, "lamp", ""),
    };
    ASSERT_TRUE(commands.runDue(dialog, phrase, program, at(10.5)));
    // Drops the record of the first step, so the lists below hold only what the cut itself causes.
    game.calls.clear();
    dialog.events.clear();
    // Only 1.0 second has passed, yet the hide due at 5.0 is carried out, so the scene ends up as
    // the phrase would have left it. Voices and sounds not yet started are passed over.
    commands.stopAll(dialog, phrase, program, at(11.0));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"stopVoice 7", "hide 9 []"}));
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"subtitleFinished keeper.greeting [keeper] [hello]"}));
    EXPECT_EQ(program[0].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(program[1].kind, DIALOG_COMMAND_DONE);
    EXPECT_EQ(program[2].kind, DIALOG_COMMAND_VOICE);
    // The delay is still 5.0 and not -105.0, so the voice was never marked as started.
    EXPECT_FLOAT_EQ(program[2].delay, 5.0f);
    EXPECT_EQ(program[3].kind, DIALOG_COMMAND_SOUND);
    EXPECT_EQ(program[4].kind, DIALOG_COMMAND_SHOW);
}

TEST(DialogVoiceNameTest, SplitsAtTheFirstBackslash)
{
    ScopedLogger log;
    // Only the first backslash separates; a later one stays in the name, and path joins the two
    // parts into the same text again.
    const DialogVoiceName voice = splitDialogVoice("keeper\\hello\\again");
    EXPECT_TRUE(voice.valid);
    EXPECT_EQ(voice.group, "keeper");
    EXPECT_EQ(voice.name, "hello\\again");
    EXPECT_EQ(voice.path(), "keeper\\hello\\again");
    EXPECT_EQ(voice.soundName("keeper.greeting"), "keeper.greeting.hello\\again");
    EXPECT_EQ(dialogSoundName("keeper.greeting", "bell", 3), "keeper.greeting.bell.3");

    // Without a backslash both parts stay empty, so the text given is found only in the log
    // message.
    const DialogVoiceName bad = splitDialogVoice("hello");
    EXPECT_FALSE(bad.valid);
    EXPECT_EQ(bad.group, "");
    EXPECT_EQ(bad.name, "");
    EXPECT_EQ(log->lastText(), "INVALID dialog phrase voice name [hello]");
}

} // namespace
} // namespace kv::test
