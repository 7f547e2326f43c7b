// The dialog data manager: its kind's description, compiling refused, labels
// found through requests with their data loaded on first use, and damaged
// or missing files reported once and never retried.
#include "DialogDataFiles.h"
#include "DialogRuntimeFakes.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "story/Dialog.h"
#include "story/DialogDataManager.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Follows a request such as keeper.greeting from its text to a loaded label, in a small game built
// from .dlg files. A test first adds the packages it needs with dialog(), then calls start(),
// which builds and opens the game and makes the context that the DialogDataManager is constructed
// on; context is null until then. The test asks the manager for labels or entries and compares the
// log, which start() leaves empty, with the expected texts. Entries found this way also go to
// KvDialogData::createObject, which turns the usable ones into Dialog objects.
struct DialogGame : PackageGame {
    SpinLock loadingLock{5};
    TimeCore clocks;
    // Filled by start() after build() and open() succeed, because it needs the opened db. Declared
    // last, so it is destroyed before the lock and the clocks it was built from.
    std::unique_ptr<ResourceContext> context;

    DialogGame() : PackageGame("[data#.pak]\ndialog.dlg >> dialogs\n") {}

    void dialog(const std::string& name, const std::string& bytes) { loose("dialogs/" + name + ".dlg", bytes); }
    bool start()
    {
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{*db, loadingLock, clocks});
        // Drops whatever building and opening logged, so that tests comparing the whole list of
        // texts see what the manager's calls add.
        log->clear();
        return true;
    }
};

TEST(DialogDataManagerTest, AnswersItsKindsDescriptionAndRefusesToCompile)
{
    DialogGame game;
    ASSERT_TRUE(game.start());
    DialogDataManager dialogs(*game.context);
    // Compared by address: the manager must hand out the shared description for RESOURCE_DIALOG,
    // not an equal copy.
    EXPECT_EQ(&dialogs.type(), &resourceType(RESOURCE_DIALOG));
    EXPECT_EQ(dialogs.typeId(), 37);
    EXPECT_STREQ(dialogs.sourceExtension(), ".xls");
    EXPECT_STREQ(dialogs.compiledExtension(), ".dlg");
    EXPECT_STREQ(dialogs.title(), "Game dialogs data");
    EXPECT_TRUE(dialogs.preload());
    EXPECT_EQ(DialogDataManager::RELEASE_STAGE, NO_PROGRESS_STAGE);

    const std::string source = game.dir.file("src/keeper.xls");
    EXPECT_FALSE(dialogs.compile(source, game.dir.file("out.dlg"), "keeper"));
    // The whole list is compared, so the refusal must log exactly two texts: the reason first,
    // then the summary with the source path.
    EXPECT_EQ(loggedTexts(game.log.get()),
              (std::vector<std::string>{"dialog compilation NOT possible in game",
                                        "Fail to compile dialog data from file [" + source + "]"}));
}

TEST(DialogDataManagerTest, FindsLabelsThroughRequests)
{
    DialogGame game;
    game.dialog("keeper", dialogBytes(KEEPER_SOURCE));
    game.dialog("empty", int32Bytes(0));
    ASSERT_TRUE(game.start());
    DialogDataManager dialogs(*game.context);
    // A request splits at its first dot: KEEPER.FAREWELL.again asks for label farewell.again in
    // dialog keeper, and case is ignored in both halves. The failures differ by step: no dot, a
    // loaded dialog without the label (a package of zero labels ends here too), and no dialog.
    const struct {
        const char* request;
        const char* label; // the label found, or null
        const char* message;
    } cases[] = {
        {"Keeper.Greeting", "greeting", nullptr},
        {"keeper.greeting", "greeting", nullptr},
        {"KEEPER.FAREWELL.again", "farewell.again", nullptr},
        {"keeper", nullptr, "Invalid dialog label Name: must be [dialog.label], but [keeper]"},
        {"keeper.missing", nullptr, "Can't find dialog label [missing] in dialog [keeper]"},
        {"empty.greeting", nullptr, "Can't find dialog label [greeting] in dialog [empty]"},
        {"nowhere.greeting", nullptr, "Can't find dialog [nowhere]. Full request name is [nowhere.greeting]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        game.log->clear();
        const DialogLabel* const label = dialogs.findLabel(c.request);
        EXPECT_EQ(label != nullptr, c.label != nullptr);
        if (label && c.label) {
            EXPECT_STREQ(label->name.c_str(), c.label);
        }
        // On failure the last text is compared, since loading may log its own texts before the
        // request's. A found label must leave the log empty, even in the first case, which also
        // loads the package.
        if (c.message) {
            EXPECT_EQ(game.log->lastText(), c.message);
        } else {
            EXPECT_EQ(game.log->recordCount(), 0);
        }
    }
    // Loaded once, on the first request.
    ResourceEntry& keeper = *dialogs.find("keeper");
    EXPECT_TRUE(keeper.slot().has(SLOT_HEADER));
    game.log->clear();
    // A second load is refused with a message, and the two labels from the first one stay in
    // place.
    EXPECT_FALSE(keeper.slot().loadHeader(nullptr));
    EXPECT_EQ(game.log->lastText(), "Can't twice load dialog data [keeper] header resource: Already in RAM");
    EXPECT_EQ(dialogs.dataOf(keeper)->labels.size(), 2u);
    // The keeper reference is not used past this point, as the manager holds no entries
    // afterwards.
    dialogs.releaseAll();
    EXPECT_EQ(dialogs.count(), 0);
}

TEST(DialogDataManagerTest, ADamagedFileIsReportedOnceAndStaysInvalid)
{
    DialogGame game;
    // One label that claims -3 phrases: the label count is sound, so reading fails inside the
    // label.
    game.dialog("broken", tools::DialogRawWriter().int32(1).int32(-3).name8("greeting").bytes());
    ASSERT_TRUE(game.start());
    DialogDataManager dialogs(*game.context);
    EXPECT_EQ(dialogs.findLabel("broken.greeting"), nullptr);
    // The texts run from the innermost step outwards: the label, the package, the header load,
    // then the request.
    EXPECT_EQ(loggedTexts(game.log.get()),
              (std::vector<std::string>{"Can't read dialog DATA", "Can't read dialog [broken]",
                                        "Fail read dialog data [broken] header",
                                        "Can't find dialog [broken]. Full request name is [broken.greeting]"}));
    // The failed entry stays registered, so find() still returns it, marked unavailable and
    // without data.
    ResourceEntry& broken = *dialogs.find("broken");
    EXPECT_TRUE(broken.slot().has(SLOT_UNAVAILABLE));
    EXPECT_EQ(broken.slot().data(), nullptr);

    game.log->clear();
    EXPECT_EQ(dialogs.findLabel("broken.greeting"), nullptr);
    // One text now against four before: the three from loading are gone, which shows that the file
    // was not read again.
    EXPECT_EQ(loggedTexts(game.log.get()),
              (std::vector<std::string>{"Can't find dialog [broken]. Full request name is [broken.greeting]"}));

    game.log->clear();
    FakeDialogHost host;
    // Called on the entry directly, past findLabel(), so createObject has to check the entry
    // itself and give null.
    EXPECT_EQ(KvDialogData::createObject(broken, host, 3, "greeting"), nullptr);
    EXPECT_EQ(game.log->lastText(), "dialog data[broken]: resource is invalid");
}

TEST(DialogDataManagerTest, CreatesDialogObjectsForUsableEntries)
{
    DialogGame game;
    game.dialog("keeper", dialogBytes(KEEPER_SOURCE));
    ASSERT_TRUE(game.start());
    DialogDataManager dialogs(*game.context);
    ResourceEntry& keeper = *dialogs.findOrCreate("keeper", true);
    FakeDialogHost host;
    const std::unique_ptr<Dialog> dialog = KvDialogData::createObject(keeper, host, 3, "greeting");
    ASSERT_NE(dialog, nullptr);
    // Two names live in one object: Dialog's joins package and label, while the qualified call on
    // the next line reaches the base class's, the package alone.
    EXPECT_EQ(dialog->name(), "keeper.greeting");
    EXPECT_EQ(dialog->GameObject::name(), "keeper");
    EXPECT_EQ(dialog->labelName(), "greeting");
    EXPECT_EQ(dialog->sceneIndex(), 3);
    EXPECT_EQ(dialog->phraseIndex(), Dialog::PHRASE_NEVER_PLAYED);

    // A saved dialog comes back without its label.
    const std::unique_ptr<Dialog> restored = KvDialogData::createObject(keeper, host, 3, nullptr);
    ASSERT_NE(restored, nullptr);
    // Without a label the joined name is empty, yet the base name still ties the object to its
    // package.
    EXPECT_EQ(restored->name(), "");
    EXPECT_EQ(restored->GameObject::name(), "keeper");

    game.log->clear();
    // An entry comes back even though nowhere.dlg does not exist, so the reference can be bound;
    // createObject then refuses that entry.
    ResourceEntry& missing = *dialogs.findOrCreate("nowhere", true);
    EXPECT_EQ(game.log->lastText(), "Fail while create dialog data [nowhere]: Resource file [nowhere.dlg] not found");
    EXPECT_EQ(KvDialogData::createObject(missing, host, 3, "greeting"), nullptr);
    EXPECT_EQ(game.log->lastText(), "dialog data[nowhere]: resource is invalid");
}

} // namespace
} // namespace kv::test
