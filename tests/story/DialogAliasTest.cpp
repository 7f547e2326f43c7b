// A dialog's aliases: what a name stands for, found once; the script's
// aliases and look settings with their refusals; and the head a character
// looks at while the dialog decides.
#include "DialogRuntimeFixture.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Runs a dialog against a game host whose tables the tests fill, and looks at the alias table that
// results. SetUp places the objects before the dialog is made, and each test then adds names
// through findOrAddAlias, addAlias or aim and reads the records back. A record ties a name to an
// object's link and holds the look setting that getLookPoint later uses. The host writes down name
// lookups and pose requests, which lets the tests show what was not asked.
struct DialogAliases : ::testing::Test {
    DialogRuntimeGame game;
    std::unique_ptr<Dialog> dialog;

    void SetUp() override
    {
        game.dialog("keeper", dialogBytes(KEEPER_SOURCE));
        ASSERT_TRUE(game.start());
        game.host.addModel(5, "keeper");
        game.host.addModel(6, "visitor");
        // The 0 is the statue's interest distance, and it is what gives its alias no look instead
        // of the automatic one.
        game.host.addModel(8, "statue", 0.0f);
        game.host.addParticle(9, "smoke");
        // The visitor is the one model given a head, so a look at the statue finds no point.
        game.host.heads["visitor"] = {1.0f, 2.0f, 3.0f};
        dialog = game.make("keeper", "greeting");
        ASSERT_NE(dialog, nullptr);
    }
    // Gives null when the name has no record. The match is by exact case.
    const DialogAlias* alias(const std::string& name) { return dialog->aliases().find(name); }
};

TEST_F(DialogAliases, ANameStandsForTheObjectOfThatNameAndIsLookedUpOnce)
{
    const struct {
        const char* name;
        int32_t link;
        int32_t lookMode;
        const char* why;
    } cases[] = {
        {"keeper", 5, DIALOG_LOOK_AUTO, "a model that looks about"},
        {"statue", 8, DIALOG_LOOK_NONE, "a model whose interest distance is 0"},
        {"smoke", 9, DIALOG_LOOK_NONE, "a particle effect"},
        {"ghost", 0, DIALOG_LOOK_AUTO, "nothing: kept with link 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(dialog->findOrAddAlias(c.name, false), c.link);
        ASSERT_NE(alias(c.name), nullptr);
        EXPECT_EQ(alias(c.name)->target, c.name);
        EXPECT_EQ(alias(c.name)->lookMode, c.lookMode);
    }
    // Found or not, a name is never looked for again, even once an object
    // of that name exists.
    game.host.lookups.clear();
    // The object comes too late: the record made for ghost above keeps link 0.
    game.host.addModel(10, "ghost");
    for (const auto& c : cases)
        EXPECT_EQ(dialog->findOrAddAlias(c.name, true), c.link);
    EXPECT_TRUE(game.host.lookups.empty());
    // Sorted by unsigned bytes, a prefix first.
    EXPECT_EQ(dialog->findOrAddAlias("Keeper", false), 0);
    // A miss makes a record too, and case counts, so these two names bring the table from four
    // records to six.
    EXPECT_EQ(dialog->findOrAddAlias("keep", false), 0);
    std::vector<std::string> names;
    for (const DialogAlias& record : dialog->aliases().records())
        names.push_back(record.name);
    // Capital K is a smaller byte than g, so Keeper comes first, and keep goes before keeper
    // because it is its prefix.
    EXPECT_EQ(names, (std::vector<std::string>{"Keeper", "ghost", "keep", "keeper", "smoke", "statue"}));
}

TEST_F(DialogAliases, AScriptAliasKeepsItsFirstObjectAndTakesEveryLook)
{
    // The arguments are object, alias and look. The look target is stored in lower case, so
    // Visitor becomes visitor.
    EXPECT_TRUE(dialog->addAlias("keeper", "speaker", "Visitor"));
    EXPECT_EQ(alias("speaker")->link, 5u);
    EXPECT_EQ(alias("speaker")->lookMode, DIALOG_LOOK_AT_TARGET);
    EXPECT_EQ(alias("speaker")->lookTarget, "visitor");

    game.log->clear();
    // Naming another object for a known alias logs a message but still succeeds: the link stays 5
    // and only the look changes.
    EXPECT_TRUE(dialog->addAlias("visitor", "speaker", "NONE"));
    EXPECT_EQ(loggedTexts(game.log.get()),
        (std::vector<std::string>{
            "Can't add dialog alias ([speaker]->[visitor]): alias already used with object [keeper]"}));
    EXPECT_EQ(alias("speaker")->target, "keeper");
    EXPECT_EQ(alias("speaker")->link, 5u);
    EXPECT_EQ(alias("speaker")->lookMode, DIALOG_LOOK_NONE) << "the look still applies";

    // Two aliases of one object share the first record's look setting.
    EXPECT_TRUE(dialog->addAlias("keeper", "host", "auto"));
    EXPECT_EQ(alias("host")->lookMode, DIALOG_LOOK_AUTO);
    // The aim goes to the first record with the same link. In sorted order host comes before
    // speaker, so host takes the look and speaker keeps the NONE set earlier.
    EXPECT_TRUE(dialog->aim("speaker", "AuTo"));
    EXPECT_EQ(alias("host")->lookMode, DIALOG_LOOK_AUTO);
    EXPECT_EQ(alias("speaker")->lookMode, DIALOG_LOOK_NONE) << "only the first record of the object";
}

TEST_F(DialogAliases, RefusalsLeaveTheTableAsItWas)
{
    // The cases run in order on one dialog, so the counts add up. Empty names leave no record, but
    // phantom and fog are refused only once their records exist, which gives 1 and then 2.
    const struct {
        const char* object;
        const char* alias;
        const char* look;
        std::vector<std::string> messages;
        size_t records; // the table's size afterwards
    } cases[] = {
        {"", "", "none", {"Alias name and object empty"}, 0},
        {"", "speaker", "none", {"Can't create empty alias [speaker]=[]"}, 0},
        {"keeper", "", "none", {"Alias name empty for object [keeper"}, 0},
        {"ghost", "phantom", "none",
            {"Can't find game object with name [ghost]", "Required object [phantom] to execute LOOK dialog command"},
            1},
        {"smoke", "fog", "visitor", {"Can't set look for non-model object [fog]"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        game.log->clear();
        EXPECT_FALSE(dialog->addAlias(c.object, c.alias, c.look));
        EXPECT_EQ(loggedTexts(game.log.get()), c.messages);
        EXPECT_EQ(dialog->aliases().records().size(), c.records);
    }
    game.log->clear();
    // A name without an alias is looked up as an object, so both messages carry the same name.
    EXPECT_FALSE(dialog->aim("nobody", "visitor"));
    EXPECT_EQ(loggedTexts(game.log.get()),
        (std::vector<std::string>{"Can't find game object with name [nobody]",
            "Required object [nobody] to execute LOOK dialog command"}));
}

TEST_F(DialogAliases, ALookerTurnsToTheHeadOfItsTargetOnly)
{
    const int32_t keeper = 5;
    PoseMatrix point;
    EXPECT_FALSE(dialog->getLookPoint(point, keeper)) << "no alias for it";
    ASSERT_TRUE(dialog->addAlias("keeper", "speaker", "auto"));
    EXPECT_FALSE(dialog->getLookPoint(point, keeper));
    ASSERT_TRUE(dialog->aim("speaker", "none"));
    EXPECT_FALSE(dialog->getLookPoint(point, keeper));
    // None of the three refusals above got as far as asking the host for a head: no alias, an
    // automatic look and no look all end earlier.
    EXPECT_TRUE(game.host.poseRequests.empty());

    ASSERT_TRUE(dialog->aim("speaker", "VISITOR"));
    EXPECT_TRUE(dialog->getLookPoint(point, keeper));
    EXPECT_EQ(point.origin, (Vector3{1.0f, 2.0f, 3.0f}));
    ASSERT_TRUE(dialog->aim("speaker", "statue"));
    EXPECT_FALSE(dialog->getLookPoint(point, keeper)) << "the statue has no head";
    // The statue's head was asked for as well, so that refusal comes from the host's answer and
    // not from the look setting.
    EXPECT_EQ(game.host.poseRequests, (std::vector<std::string>{"visitor:bip01 head", "statue:bip01 head"}));
}

TEST_F(DialogAliases, InStillframeCommandsSeeNoObjectsButScriptAliasesStillResolve)
{
    game.host.game.isStillframe = true;
    DialogCommand command;
    command.kind = DIALOG_COMMAND_ANIM;
    command.object = "keeper";
    // The command gets link 0 without touching the table. A record made here would keep that 0
    // even after Stillframe ends.
    EXPECT_EQ(dialog->resolveCommandObject(command), 0);
    EXPECT_EQ(alias("keeper"), nullptr);
    EXPECT_TRUE(dialog->addAlias("keeper", "speaker", "none"));
    EXPECT_EQ(alias("speaker")->link, 5u);

    // Released: the table and the speakers go, the handlers stay.
    dialog->speakerStarted(5);
    ASSERT_TRUE(dialog->release());
    EXPECT_TRUE(dialog->aliases().records().empty());
    EXPECT_EQ(dialog->aliases().currentSpeaker(), 0u);
    EXPECT_EQ(dialog->handler(DIALOG_ON_STARTED), "started");
}

} // namespace
} // namespace kv::test
