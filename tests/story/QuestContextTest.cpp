// Building quest contexts: every quest of the name and every quest named
// exactly "shared", by resource name then file order, as deep copies.
#include "QuestDataFiles.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "story/QuestContext.h"
#include "story/QuestDataManager.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Each quest has one event and one object named by its tag.
std::string questFile(const std::vector<std::pair<std::string, std::string>>& quests)
{
    std::string text;
    // The quest name is quoted so that a blank at its end survives, which the "shared " case
    // depends on. Using the tag for both the event and the object lets one list of names check
    // both.
    for (const auto& [quest, tag] : quests)
        text += "quest \"" + quest + "\"\n  event " + tag + "\n    command call\n  objects " + tag + "\n";
    return compiledQuests(text);
}

// A game whose packages hold only quest files. Add the files with quest() first and then call
// start(), which packs and opens them; until then context and quests are null. The manager is
// declared after the context it uses and so is destroyed before it.
struct ContextGame : PackageGame {
    SpinLock loadingLock {5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<QuestDataManager> quests;

    ContextGame() : PackageGame("[data#.pak]\nquest.quest >> quests\n") {}

    void quest(const std::string& name, const std::string& bytes) { loose("quests/" + name + ".quest", bytes); }
    bool start()
    {
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext {*db, loadingLock, clocks});
        quests = std::make_unique<QuestDataManager>(*context);
        // Cleared last, so that record 0 is the first line of the test itself and not one from
        // opening the packages.
        log->clear();
        return true;
    }
};

std::vector<std::string> eventsOf(const QuestDefinition& context)
{
    std::vector<std::string> names;
    for (const QuestEvent& event : context.events)
        names.emplace_back(event.name.view());
    return names;
}

std::vector<std::string> objectsOf(const QuestDefinition& context)
{
    std::vector<std::string> names;
    // Reads the first object of each group, so every group must have one; questFile gives each
    // exactly one.
    for (const QuestObjectAction& group : context.objectActions)
        names.emplace_back(group.objects[0].view());
    return names;
}

TEST(QuestContextTest, AContextHoldsItsQuestsAndTheSharedOnesByResourceThenFileOrder)
{
    ContextGame game;
    // Resources are taken by name: "a_first" before "b_second", whatever
    // order the packages list them in.
    game.quest("b_second", questFile({{"lighthouse", "b_lighthouse"}, {"other", "b_other"}}));
    // "Shared" and "shared " differ from "shared" only by case or a blank, and must not join every
    // context as the real one does.
    game.quest("a_first", questFile({{"lighthouse", "a_lighthouse"}, {"shared", "a_shared"}, {"Shared", "a_Shared"},
                                       {"shared ", "a_shared_blank"}, {"lighthouse", "a_lighthouse2"}}));
    game.quest("c_empty", int32Bytes(0));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.quests->preload()) << ::testing::PrintToString(loggedTexts(game.log.get()));

    // For "lighthouse", a_first gives a_lighthouse, a_shared and a_lighthouse2 in file order, then
    // b_second gives b_lighthouse. A quest that matches both as the name and as the shared one is
    // taken once, so "shared" gives a single event. Names that no quest has still succeed through
    // the shared quest.
    const struct {
        const char* name;
        std::vector<std::string> events;
    } cases[] = {
        {"lighthouse", {"a_lighthouse", "a_shared", "a_lighthouse2", "b_lighthouse"}},
        {"shared", {"a_shared"}},
        {"Shared", {"a_shared", "a_Shared"}},
        {"shared ", {"a_shared", "a_shared_blank"}},
        {"nowhere", {"a_shared"}},
        {"", {"a_shared"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuestDefinition context;
        // The context starts with an old name and an unnamed event, so the checks below also show
        // that a build replaces what was there.
        context.name.assign("before");
        context.events.push_back({});
        game.log->clear();
        EXPECT_TRUE(buildQuestContext(*game.quests, context, c.name));
        EXPECT_EQ(context.name, c.name);
        EXPECT_EQ(eventsOf(context), c.events);
        EXPECT_EQ(objectsOf(context), c.events) << "groups come in the same order as events";
        // Stops here if nothing was logged, as the next lines read record 0.
        ASSERT_GE(game.log->recordCount(), 1);
        EXPECT_EQ(game.log->record(0).text, std::string("Build quest [") + c.name + "]");
        EXPECT_EQ(game.log->record(0).channel, 5);
        EXPECT_EQ(game.log->recordCount(), 1);
    }

    // A null name reads as the empty one.
    QuestDefinition unnamed;
    EXPECT_TRUE(buildQuestContext(*game.quests, unnamed, nullptr));
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(eventsOf(unnamed), std::vector<std::string> {"a_shared"});
}

TEST(QuestContextTest, AContextIsADeepCopyThatOutlivesTheResources)
{
    ContextGame game;
    game.quest("lighthouse", compiledQuests("quest lighthouse\n  event start\n    command speak \"keeper\" \"hello\"\n"
                                            "  objects door\n    action open\n      case opens\n        rule\n"));
    ASSERT_TRUE(game.start());
    QuestDefinition context;
    // The resource is read on the first build that needs it.
    ASSERT_NE(game.quests->findOrCreate("lighthouse", true), nullptr);
    ASSERT_TRUE(buildQuestContext(*game.quests, context, "lighthouse"));
    // From here on the context can only answer from its own copies of the events, calls and cases.
    game.quests->releaseAll();
    ASSERT_EQ(context.events.size(), 1u);
    // Arguments count from 0: "keeper" is 0 and "hello" is 1.
    EXPECT_STREQ(context.events[0].calls[0].arg(1), "hello");
    EXPECT_EQ(context.objectActions[0].actions[0].cases[0].name, "opens");

    context.clear();
    EXPECT_TRUE(context.events.empty());
    EXPECT_TRUE(context.objectActions.empty());
    EXPECT_EQ(context.name, "lighthouse") << "clearing keeps the name";
}

TEST(QuestContextTest, NoMatchLeavesAnEmptyContextThatKeepsItsName)
{
    ContextGame game;
    game.quest("lighthouse", questFile({{"lighthouse", "start"}}));
    game.quest("broken", int32Bytes(7));
    ASSERT_TRUE(game.start());
    // The broken file fails the preload as a whole, yet the quest of the good file can still be
    // built below.
    EXPECT_FALSE(game.quests->preload());
    // A resource without a file is skipped as the broken one is.
    (void)game.quests->findOrCreate("ghost", false);
    QuestDefinition context;
    // Fills the context first, so that the failing build has old contents to remove and an old
    // name to keep.
    ASSERT_TRUE(buildQuestContext(*game.quests, context, "lighthouse"));

    game.log->clear();
    // This game has no shared quest, so an unknown name really matches nothing.
    EXPECT_FALSE(buildQuestContext(*game.quests, context, "cellar"));
    EXPECT_EQ(loggedTexts(game.log.get()),
              (std::vector<std::string> {"Build quest [cellar]", "Can't create quest context with name [cellar]: NOT found"}));
    EXPECT_EQ(game.log->record(1).kind, LOG_ERROR);
    EXPECT_EQ(game.log->record(1).channel, 5);
    EXPECT_TRUE(context.events.empty());
    EXPECT_TRUE(context.objectActions.empty());
    // The name changes only when a build succeeds, while the events and objects are emptied even
    // when it fails.
    EXPECT_EQ(context.name, "lighthouse");
}

TEST(QuestContextTest, NoQuestsAtAllMatchNothing)
{
    ContextGame game;
    game.quest("empty", int32Bytes(0));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.quests->preload());
    QuestDefinition context;
    // A file without quests preloads without error but gives a build nothing to match, so it fails
    // and the fresh context stays unnamed.
    EXPECT_FALSE(buildQuestContext(*game.quests, context, "lighthouse"));
    EXPECT_EQ(context.name, "");
}

} // namespace
} // namespace kv::test
