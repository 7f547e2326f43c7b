// The script classes "DialogDataManager" (the global dlg) and "Dialog" from
// Lua, over the keeper's package and a scene of dialogs: the scene's dialogs
// and the packages' files by number, labels and phrases, create, get, test
// and delete, and what a dialog object does, also once its dialog is gone.
#include "DialogScriptFixture.h"

#include "core/script/LuaTestState.h"
#include "core/script/ScriptTestSupport.h"
#include "story/DialogDataManagerScript.h"
#include "story/DialogScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv::test {
namespace {

// Runs Lua text against the two script classes and checks the answer as text, the log lines it
// left and, where needed, the C++ dialog behind it. A call on dlg goes from the script object to
// the fake scene, which makes dialogs through the game's data manager and links them in the table.
// The members depend on each other in the order they are declared: the scene refers to the game,
// the host and the table, and the script object to the scene. Destruction runs the other way, so
// the table deletes the dialogs left while the host and the game still exist.
struct DialogScriptTest : ::testing::Test {
    DialogScriptGame game;
    FakeDialogHost runtime;
    DialogLinkTable table;
    FakeDialogScene scene{*game.dialogs, runtime, table};
    DialogDataManagerScript script{*game.dialogs, &scene};
    ScriptEngineFixture lua{""};

    // The mark comes last, so log lines from opening the game and registering the classes are not
    // counted as a test's own.
    DialogScriptTest()
    {
        EXPECT_TRUE(lua.initialized);
        game.dialogs->setDialogHost(&runtime);
        registerDialogDataManagerScript(lua.L(), script);
        registerDialogScript(lua.L());
        lua.mark();
    }

    // Prefixing "return " makes the expression's value come back as text, so nil reads as "nil"
    // and a boolean as "true" or "false". Statements go through run instead, where the tests take
    // an empty answer as success.
    std::string eval(const std::string& expression) { return executeLua(lua.L(), "return " + expression, true); }
    std::string run(const std::string& code) { return executeLua(lua.L(), code, false); }
    // Compares whole lines, not parts of them, and looks only at what was logged since the last
    // mark.
    bool logged(const std::string& text)
    {
        const auto texts = lua.logTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The table owns the dialog, so the pointer must not be used after a delete or a release of
    // the scene. Null when no dialog has exactly this name.
    Dialog* dialogNamed(const std::string& name) { return scene.findSceneDialog(name); }
};

// One Lua expression with the text it must give. A null message means that the log is not checked,
// not that it must stay silent.
struct Expression {
    const char* code;
    const char* answer;
    const char* message; // a log line it must leave, or null
};

// The cases share one Lua state and one scene and run in the order given, so a create or delete in
// one row changes what the rows after it must answer.
void expectAnswers(DialogScriptTest& test, std::initializer_list<Expression> cases)
{
    for (const Expression& c : cases) {
        SCOPED_TRACE(c.code);
        // Marking before each case keeps a message left by an earlier row from satisfying this
        // one.
        test.lua.mark();
        EXPECT_EQ(test.eval(c.code), c.answer);
        if (c.message) {
            EXPECT_TRUE(test.logged(c.message)) << "missing: " << c.message;
        }
    }
}

TEST_F(DialogScriptTest, TheManagerAnswersForTheScenesDialogsAndThePackagesFiles)
{
    // The one dialog of the scene: obj_count and obj_name below rely on it. Scripts count from 1,
    // so obj_name(1) reaches the host's index 0, and 2 is already out of range.
    ASSERT_EQ(run("made = dlg:create('keeper.greeting')"), "");
    expectAnswers(*this, {
        {"dlg:classof()", "DialogDataManager", nullptr},
        {"dlg:obj_count()", "1", nullptr},
        {"dlg:obj_name(1)", "keeper.greeting", nullptr},
        {"dlg:obj_name(0)", "INVALID DIALOG INDEX", nullptr},
        {"dlg:obj_name(-1)", "INVALID DIALOG INDEX", nullptr},
        {"dlg:obj_name(-2147483648)", "INVALID DIALOG INDEX", nullptr},
        {"dlg:obj_name(2)", "INVALID DIALOG INDEX", nullptr},
        {"dlg:count()", "2", nullptr},
        {"dlg:name(1) .. ',' .. dlg:name(2)", "keeper,lamp", nullptr},
        {"dlg:name(0)", "INVALID DIALOG INDEX", "Can't get dialog name by invalid index"},
        {"dlg:name(3)", "INVALID DIALOG INDEX", "Can't get dialog name by invalid index"},
        {"dlg:label_count('keeper')", "2", nullptr},
        {"dlg:label_name('keeper', 1) .. ',' .. dlg:label_name('keeper', 2)", "farewell.again,greeting", nullptr},
        {"dlg:label_name('keeper', 0)", "INVALID LABEL INDEX", "Invalid dialog [keeper] label [0] index"},
        {"dlg:label_name('keeper', 3)", "INVALID LABEL INDEX", "Invalid dialog [keeper] label [3] index"},
        {"dlg:label_count('ghost')", "0", "Can't get label count for dialog [ghost]: Dialog data can't be read"},
        {"dlg:label_name('ghost', 1)", "nil", "Can't get label name for dialog [ghost]: Dialog data can't be read"},
        {"dlg:phrase_count('keeper.greeting')", "3", nullptr},
        {"dlg:phrase_count('keeper.farewell.again')", "1", nullptr},
        {"dlg:phrase_count('keeper')", "0", "Invalid dialog label Name: must be [dialog.label], but [keeper]"},
        {"dlg:phrase_count('keeper.nothing')", "0", "Can't find dialog label [nothing] in dialog [keeper]"},
    });

    // The dialog stays in the fake's links, and the fake's find, create and delete do not look at
    // this flag. The false for test and delete and the nil for createMain therefore depend on the
    // script object asking hasScene first. The count of files stays 2, as it comes from the
    // packages and not from the scene.
    scene.present = false;
    expectAnswers(*this, {
        {"dlg:obj_count()", "0", nullptr},
        {"dlg:obj_name(1)", "NULL SCENE PTR", nullptr},
        {"dlg:create('keeper.greeting')", "nil", nullptr},
        {"dlg:createMain('lamp.on')", "nil", nullptr},
        {"dlg:test('keeper.greeting')", "false", nullptr},
        {"dlg:delete('keeper.greeting')", "false", nullptr},
        {"dlg:get('keeper.greeting')", "nil", "Can't find game dialog with name [keeper.greeting]"},
        {"dlg:count()", "2", nullptr},
    });
}

TEST_F(DialogScriptTest, CreateGetTestAndDeleteGoByTheExactFullName)
{
    // Kept in a global so that the rows below can compare it with what get returns.
    ASSERT_EQ(run("made = dlg:create('keeper.greeting')"), "");
    // The rows build on each other. The second create of the same name is refused, lamp.on becomes
    // the main dialog, and the next createMain fails while it exists. That leaves two dialogs, and
    // the delete brings the count down to 1, so repeating it answers false.
    expectAnswers(*this, {
        {"rawequal(made, nil)", "false", nullptr},
        {"made:classof()", "Dialog", nullptr},
        {"dlg:get('keeper.greeting') == made", "true", nullptr},
        {"dlg:test('keeper.greeting')", "true", nullptr},
        {"dlg:get('Keeper.Greeting')", "nil", "Can't find game dialog with name [Keeper.Greeting]"},
        {"dlg:test('Keeper.Greeting')", "false", nullptr},
        {"dlg:create('keeper.greeting')", "nil", nullptr},
        {"dlg:create('keeper')", "nil", nullptr},
        {"dlg:createMain('lamp.on'):classof()", "Dialog", nullptr},
        {"dlg:createMain('keeper.farewell.again')", "nil",
         "Can't create new main scene dialog: Delete old main scene dialog first"},
        {"dlg:obj_count()", "2", nullptr},
        {"dlg:delete('keeper.greeting')", "true", nullptr},
        {"dlg:delete('keeper.greeting')", "false", nullptr},
        {"dlg:test('keeper.greeting')", "false", nullptr},
        {"dlg:obj_count()", "1", nullptr},
    });
}

TEST_F(DialogScriptTest, ADialogObjectPlaysAndKeepsItsHandlersAndCameraFlag)
{
    ASSERT_EQ(run("d = dlg:create('keeper.greeting')"), "");
    // The C++ side of the same dialog, used to see that what Lua assigns really arrives in the
    // object.
    Dialog* dialog = dialogNamed("keeper.greeting");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(run("d.onStarted = 'started'; d.onFinished = 'finished'; d.onPhraseStarted = 'phrase_on';"
                  "d.onPhraseFinished = 'phrase_off'; d.onSubtitleStarted = 'sub_on'; d.onSubtitleFinished = 'sub_off'"),
              "");
    EXPECT_EQ(dialog->handler(DIALOG_ON_STARTED), "started");
    EXPECT_EQ(dialog->handler(DIALOG_ON_SUBTITLE_FINISHED), "sub_off");
    expectAnswers(*this, {
        {"d.phrase", "-1", nullptr},
        {"d:isPlay()", "false", nullptr},
        {"d.onPhraseFinished", "phrase_off", nullptr},
        {"d.dont_restore_camera", "false", nullptr},
        {"d:play(1)", "true", nullptr},
        {"d:isPlay()", "true", nullptr},
        {"d.phrase", "0", nullptr},
        {"d:play(1)", "false", "Dialog[keeper.greeting]: Can't play: Stop first"},
    });
    ASSERT_EQ(run("d.dont_restore_camera = true"), "");
    // Masked, so the check holds whatever other flags the dialog has set.
    EXPECT_EQ(dialog->flags() & Dialog::FLAG_DONT_RESTORE_CAMERA, Dialog::FLAG_DONT_RESTORE_CAMERA);
    // The whole list is compared: the refused second play fires no event, and no phrase event has
    // come before the first update, although d.phrase already reads 0.
    EXPECT_EQ(runtime.events, (std::vector<std::string>{"Dialog.onStarted: started('keeper.greeting');"}));

    // An empty handler is no call: the event is only logged.
    ASSERT_EQ(run("d.onPhraseStarted = ''"), "");
    lua.mark();
    // This update moves the phrase from 0 to 1, which raises the event whose handler was just
    // emptied.
    EXPECT_TRUE(dialog->update(runtime.at(1.0), 0));
    EXPECT_TRUE(logged("Dialog.onPhraseStarted (skip event)"));
    EXPECT_EQ(eval("d.phrase"), "1");
    // The order matters: the stop is accepted and starts the end phrase, and only then is a skip
    // refused.
    EXPECT_EQ(eval("d:stop()"), "true");
    EXPECT_EQ(eval("d:skip()"), "false") << "the end phrase plays";
}

TEST_F(DialogScriptTest, AliasAndAimTakeAMissingLookAsNone)
{
    // The aliases below name these models, and the link word 7 is how the records show that
    // "speaker" stands for the keeper.
    runtime.addModel(7, "keeper");
    runtime.addModel(8, "visitor");
    ASSERT_EQ(run("d = dlg:create('keeper.greeting')"), "");
    Dialog* dialog = dialogNamed("keeper.greeting");
    ASSERT_NE(dialog, nullptr);
    // The last call on a name decides its look. For "guest" it goes from nil to 'auto' and then to
    // a missing argument, so it ends as none.
    expectAnswers(*this, {
        {"d:alias('keeper', 'speaker', 'Visitor')", "true", nullptr},
        {"d:alias('visitor', 'guest', nil)", "true", nullptr},
        {"d:alias('visitor', 'other')", "true", nullptr},
        {"d:aim('speaker', nil)", "true", nullptr},
        {"d:aim('guest', 'auto')", "true", nullptr},
        {"d:aim('guest')", "true", nullptr},
        {"d:alias('', 'nobody', 'none')", "false", "Can't create empty alias [nobody]=[]"},
    });
    const std::vector<DialogAlias>& records = dialog->aliases().records();
    // Three of the four alias calls made a record; the refused one with an empty object name left
    // nothing behind.
    ASSERT_EQ(records.size(), 3u);
    // The records are sorted by name, not kept in the order of the calls: guest, other, speaker,
    // though speaker was made first.
    EXPECT_EQ(records[0].name, "guest");
    EXPECT_EQ(records[0].lookMode, DIALOG_LOOK_NONE);
    EXPECT_EQ(records[2].name, "speaker");
    EXPECT_EQ(records[2].link.word(), 7u);
    EXPECT_EQ(records[2].lookMode, DIALOG_LOOK_NONE) << "aim with nil came after the look at the visitor";
}

// Every member on no dialog: the message, and the neutral answer.
constexpr Expression NULL_DIALOG_MEMBERS[] = {
    {"d:classof()", "Dialog", nullptr},
    {"d.phrase", "-1", "Try to use null dialog object"},
    {"d:play(1)", "false", "Try to use null dialog object"},
    {"d:stop()", "false", "Try to use null dialog object"},
    {"d:skip()", "false", "Try to use null dialog object"},
    {"d:isPlay()", "false", "Try to use null dialog object"},
    {"d:alias('keeper', 'speaker', 'none')", "false", "Try to use null dialog object"},
    {"d:aim('speaker', 'none')", "false", "Try to use null dialog object"},
    {"d:aim('speaker', nil)", "false", "Try to use null dialog object"},
    {"d.onStarted", "", "Try to use null dialog object"},
    {"d.onFinished", "", "Try to use null dialog object"},
    {"d.onPhraseStarted", "", "Try to use null dialog object"},
    {"d.onPhraseFinished", "", "Try to use null dialog object"},
    {"d.onSubtitleStarted", "", "Try to use null dialog object"},
    {"d.onSubtitleFinished", "", "Try to use null dialog object"},
    {"d.dont_restore_camera", "false", "Try to use null dialog object"},
};

// `deadSlot`: the handle's slot is still dead, so the repository reports it
// before the class does; once a new object holds the slot, only the class
// speaks.
void expectNullDialog(DialogScriptTest& test, bool deadSlot = true)
{
    // The loop of expectAnswers again, since a named array does not convert to the
    // initializer_list it takes. The rows read the Lua global d, which the caller must have set to
    // a handle whose dialog is gone.
    for (const Expression& c : NULL_DIALOG_MEMBERS) {
        SCOPED_TRACE(c.code);
        test.lua.mark();
        EXPECT_EQ(test.eval(c.code), c.answer);
        if (c.message) {
            EXPECT_TRUE(test.logged(c.message)) << "missing: " << c.message;
        }
    }
    // Writing is checked more strictly than reading: the script must run without an error, and the
    // log must hold exactly the expected lines and no others.
    test.lua.mark();
    EXPECT_EQ(test.run("d.onStarted = 'again'; d.dont_restore_camera = true"), "");
    // The 1 is the link of the first dialog put into a fresh table, position 0 plus 1. The handle
    // under test must therefore come from the first dialog the test creates.
    const std::string dead = "Try to access to dead object pointer [1]. Redirect to null ptr";
    const std::string none = "Try to use null dialog object";
    // Two assignments give two lines each while the slot is dead, the repository's before the
    // class's, and one line each once the slot is taken.
    const std::vector<std::string> expected =
        deadSlot ? std::vector<std::string>{dead, none, dead, none} : std::vector<std::string>{none, none};
    EXPECT_EQ(test.lua.logTexts(), expected);
}

TEST_F(DialogScriptTest, ADeletedDialogIsNoDialogToTheScriptsThatStillHoldIt)
{
    ASSERT_EQ(run("d = dlg:create('keeper.greeting'); d.onStarted = 'started'"), "");
    // The table deletes the object, marks its slot dead and puts position 0 on the free list.
    ASSERT_EQ(eval("dlg:delete('keeper.greeting')"), "true");
    expectNullDialog(*this);
    // The next dialog takes the freed slot; the old handle still reaches no
    // dialog and leaves the new one alone.
    ASSERT_EQ(run("e = dlg:create('keeper.farewell.again'); e.onStarted = 'farewell'"), "");
    // The new dialog took position 0 and has link 1 again, and the slot is no longer dead. The
    // number alone would lead d to the new dialog, so this shows that the handle checks more than
    // the number.
    expectNullDialog(*this, false);
    // The call above wrote 'again' and true through d; neither may have landed on the dialog that
    // now holds the slot.
    EXPECT_EQ(eval("e.onStarted"), "farewell");
    EXPECT_EQ(eval("e.dont_restore_camera"), "false");
    EXPECT_EQ(eval("e:isPlay()"), "false");
    EXPECT_EQ(eval("e.phrase"), "-1");
    EXPECT_EQ(eval("d == e"), "false");
    // Two handles to one living dialog compare equal, so the false above is not just a comparison
    // that never succeeds.
    EXPECT_EQ(eval("dlg:get('keeper.farewell.again') == e"), "true");
}

TEST_F(DialogScriptTest, TheScenesReleaseLeavesItsDialogsStale)
{
    ASSERT_EQ(run("d = dlg:createMain('keeper.greeting')"), "");
    // The release destroys the dialogs one by one and clears the main link. Nothing is created
    // afterwards, so the slot stays dead and the default argument fits.
    scene.release();
    expectNullDialog(*this);
}

TEST_F(DialogScriptTest, MembersCalledWithoutADialogObjectAnswerAsOnNone)
{
    // A living dialog is needed only to reach the member functions through it; the dot calls below
    // pass nil in its place as self.
    ASSERT_EQ(run("made = dlg:create('lamp.on'); d = nil"), "");
    // The members reached through the class's table, given nil for self.
    expectAnswers(*this, {
        {"made.play(nil, 1)", "false", "Try to use null dialog object"},
        {"made.stop(nil)", "false", "Try to use null dialog object"},
        {"made.skip(nil)", "false", "Try to use null dialog object"},
        {"made.isPlay(nil)", "false", "Try to use null dialog object"},
        {"made.alias(nil, 'lamp', 'light', 'none')", "false", "Try to use null dialog object"},
        {"made.aim(nil, 'light', 'none')", "false", "Try to use null dialog object"},
        {"made.aim(nil, 'light', nil)", "false", "Try to use null dialog object"},
    });
}

} // namespace
} // namespace kv::test
