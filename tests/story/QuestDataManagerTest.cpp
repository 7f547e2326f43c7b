// The quest data manager: every .quest file of the packages read at start,
// one unreadable file failing the start, quests read from a stream by name,
// and compiling refused.
#include "QuestDataFiles.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "story/QuestDataManager.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Builds a small game from quest files and tests the manager that reads them. A test adds its
// files, calls start() to pack and open them, and then makes its own manager over the context,
// which is null before that. Reading is checked from both sources, the packages through preload
// and a stream through readResource, by the entries, their data and the log. The log is cleared at
// the end of start(), so the error counts and last lines belong to the manager.
struct QuestGame : PackageGame {
    SpinLock loadingLock {5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;

    QuestGame() : PackageGame("[data#.pak]\nquest.quest >> quests\n") {}

    void quest(const std::string& name, const std::string& bytes) { loose("quests/" + name + ".quest", bytes); }
    bool start()
    {
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext {*db, loadingLock, clocks});
        log->clear();
        return true;
    }
};

TEST(QuestDataManagerTest, AnswersItsKindsDescription)
{
    QuestGame game;
    ASSERT_TRUE(game.start());
    QuestDataManager quests(*game.context);
    // Compares addresses: the manager must refer to the shared description of the kind, not to an
    // equal copy.
    EXPECT_EQ(&quests.type(), &resourceType(RESOURCE_QUEST));
    EXPECT_EQ(quests.typeId(), 36);
    EXPECT_STREQ(quests.sourceExtension(), ".xls");
    EXPECT_STREQ(quests.compiledExtension(), ".quest");
    EXPECT_STREQ(quests.title(), "Game quests data");
    EXPECT_STREQ(quests.packageMask(), "");
    EXPECT_EQ(QuestDataManager::RELEASE_STAGE, NO_PROGRESS_STAGE);

    // Refused with an error line that names the source file; the test never creates that file.
    EXPECT_FALSE(quests.compile(game.dir.file("src/quests.xls"), game.dir.file("out.quest"), "quests"));
    EXPECT_EQ(game.log->lastText(), "Fail to compile quest data from file [" + game.dir.file("src/quests.xls") + "]");
    EXPECT_EQ(game.log->record(game.log->recordCount() - 1).channel, LOG_CHANNEL_RESOURCES);
}

TEST(QuestDataManagerTest, PreloadReadsEveryQuestFile)
{
    QuestGame game;
    game.quest("lighthouse", compiledQuests("quest lighthouse\n  event start\n"));
    game.quest("empty", int32Bytes(0));
    ASSERT_TRUE(game.start());
    QuestDataManager quests(*game.context);
    ASSERT_TRUE(quests.preload()) << game.log->lastText();
    ASSERT_EQ(quests.count(), 2);
    // Entries are ordered by name, so "empty" comes before "lighthouse" although it was added
    // second.
    EXPECT_STREQ(quests.entryAt(0).name(), "empty");
    // A file with no quests still gives a data object, with an empty list, and is not treated as a
    // failure.
    EXPECT_TRUE(quests.dataOf(quests.entryAt(0))->quests.empty());
    const KvQuestData* const lighthouse = quests.dataOf(quests.entryAt(1));
    ASSERT_NE(lighthouse, nullptr);
    EXPECT_EQ(lighthouse->quests[0].events[0].name, "start");
    EXPECT_EQ(game.log->errorCount(), 0);

    quests.releaseAll();
    // The release removes the entries themselves and not only their data.
    EXPECT_EQ(quests.count(), 0);
}

TEST(QuestDataManagerTest, OneUnreadableQuestFileFailsThePreload)
{
    QuestGame game;
    game.quest("lighthouse", compiledQuests("quest lighthouse\n"));
    game.quest("broken", int32Bytes(-3));
    ASSERT_TRUE(game.start());
    QuestDataManager quests(*game.context);
    EXPECT_FALSE(quests.preload());
    const std::vector<std::string> texts = loggedTexts(game.log.get());
    // Searched for among all lines, so the test does not depend on what else is logged or in which
    // order.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Fail read quest data [broken] header"), texts.end());
    const ResourceEntry* const broken = quests.find("broken");
    ASSERT_NE(broken, nullptr);
    // The entry of an unreadable file stays findable, but it is marked unavailable and has no
    // data; a caller must expect null there.
    EXPECT_TRUE(broken->slot().has(SLOT_UNAVAILABLE));
    EXPECT_EQ(broken->slot().data(), nullptr);
    // The other files are read all the same.
    ASSERT_NE(quests.find("lighthouse"), nullptr);
    EXPECT_NE(quests.dataOf(*quests.find("lighthouse")), nullptr);
}

TEST(QuestDataManagerTest, QuestsReadFromAStreamByName)
{
    QuestGame game;
    // The package's file has no quests and the stream below has one, so the contents tell which of
    // them was read. The file must exist all the same, as the refusal of "outro" shows.
    game.quest("intro", int32Bytes(0));
    ASSERT_TRUE(game.start());
    QuestDataManager quests(*game.context);
    MemoryStream stream = memoryStreamOf(compiledQuests("quest intro\n"));
    // Reading returns 0 on success and -1 on failure.
    EXPECT_EQ(quests.readResource(stream, "intro", 0), 0);
    const ResourceEntry* const intro = quests.find("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(quests.dataOf(*intro)->quests[0].name, "intro") << "the stream's quests, not the package's";

    MemoryStream again = memoryStreamOf(int32Bytes(0));
    // A second read is refused while the first data is loaded, rather than replacing it.
    EXPECT_EQ(quests.readResource(again, "intro", 0), -1);
    EXPECT_EQ(game.log->lastText(), "Can't twice load quest data [intro] header resource: Already in RAM");
    // No package holds outro.quest, so no entry can be made for the name, even though a stream is
    // supplied.
    EXPECT_EQ(quests.readResource(again, "outro", 0), -1);
    EXPECT_EQ(game.log->lastText(), "Fail while create quest data [outro]: Resource file [outro.quest] not found");
}

} // namespace
} // namespace kv::test
