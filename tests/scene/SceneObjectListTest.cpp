// A scene's object list handing an update operation to its objects: each
// with its phase flags, free and attached objects in separate passes, links
// to objects that are gone passed over, objects that join during the pass
// reached in it, and a refusal reported without stopping the others.
#include "scene/SceneObjectList.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "scene/ObjectRepository.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

// Notes every call it receives ("name operation flags") and answers as told;
// `during` runs inside the call.
class ListProbe final : public GameObject {
public:
    // The journal is kept by reference and shared by the probes of a test, so its order is the
    // order of the calls. The fixture declares the journal last and so destroys it before the
    // repository; a probe touches it only in note(), while a call runs.
    ListProbe(std::string name, std::vector<std::string>& journal) : GameObject(std::move(name)), journal_(journal) {}
    int32_t type() const override { return OBJECT_MODEL; }
    int32_t sceneIndex() const override { return 1; }

    // The four operations differ only in the word they note, which is how a test tells which
    // virtual the list has called.
    bool simulate(const CurrentTime&, int32_t flags) override { return note("simulate", flags); }
    bool update(const CurrentTime&, int32_t flags) override { return note("update", flags); }
    bool frameUpdate(const CurrentTime&, int32_t flags) override { return note("frameUpdate", flags); }
    bool renderUpdate(const CurrentTime&, int32_t flags) override { return note("renderUpdate", flags); }

    // Read after `during` has run, so a callback may still change the answer of the very call it
    // runs in.
    bool answer = true;
    std::function<void()> during;

private:
    bool note(const char* operation, int32_t flags)
    {
        // Noted before `during` runs, so whatever the callback sets off appears after this call in
        // the journal.
        journal_.push_back(name() + " " + operation + " " + std::to_string(flags));
        if (during)
            during();
        return answer;
    }

    std::vector<std::string>& journal_;
};

class SceneObjectListTest : public testing::Test {
protected:
    // A probe in the repository; its link.
    GameObjectLink add(const char* name, GameObjectLink parent = GameObjectLink())
    {
        // The parent is set while the probe's own type is still at hand. The move into a
        // GameObject pointer follows because allocate() is given a named variable it can take the
        // object from. With the default empty link as parent the object counts as free, otherwise
        // as attached.
        auto probe = std::make_unique<ListProbe>(name, journal);
        probe->parentLink.parent = parent;
        std::unique_ptr<GameObject> object = std::move(probe);
        return GameObjectLink(objects.allocate(object));
    }
    // The cast holds only because add() is the one way objects enter this repository here. The
    // link must be alive, as the result is dereferenced unchecked.
    ListProbe& probe(GameObjectLink link) { return static_cast<ListProbe&>(*objects.object(link.index())); }
    // Free objects, then attached ones, as the scene calls.
    bool forwardBoth(SceneOperation operation, bool forceDue = false)
    {
        // Both results are stored before they are combined. Writing the calls around && would skip
        // the attached pass as soon as a free object refused.
        const bool free = list.forward(time, false, operation, forceDue);
        const bool attached = list.forward(time, true, operation, forceDue);
        return free && attached;
    }
    // Counts records whose whole text is equal, not those that merely contain it.
    int32_t count(const std::string& text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            n += log->record(i).text == text ? 1 : 0;
        return n;
    }

    // Declared first, so it exists before the repository and the list and outlives both.
    ScopedLogger log;
    ObjectRepository objects;
    SceneObjectList list;
    CurrentTime time;
    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

struct OperationCase {
    SceneOperation operation;
    bool forceDue;
    Journal expected;
};

TEST_F(SceneObjectListTest, EachObjectReceivesTheOperationWithItsPositionsFlags)
{
    // Task 0 every second position (due at odd ones), task 1 everywhere.
    list.schedule.counters[0] = {1, 2};
    // A counter is phase, then period, and a position is due when its remainder by the period
    // equals the phase. With {1, 2} position 1 is due and positions 0 and 2 are not. Task 0 gives
    // bit 1 and task 1 gives bit 2, hence 2, 3, 2.
    list.schedule.counters[1] = {0, 1};
    list.append(add("a"));
    list.append(add("b"));
    list.append(add("c"));
    // The last case forces the due tasks: task 0 joins at positions 0 and 2 as well, giving 3
    // everywhere. Tasks whose counters were left alone add no bit even then.
    const OperationCase cases[] = {
        {SceneOperation::Simulate, false, {"a simulate 2", "b simulate 3", "c simulate 2"}},
        {SceneOperation::Update, false, {"a update 2", "b update 3", "c update 2"}},
        {SceneOperation::RenderUpdate, false, {"a renderUpdate 2", "b renderUpdate 3", "c renderUpdate 2"}},
        {SceneOperation::FrameUpdate, false, {"a frameUpdate 2", "b frameUpdate 3", "c frameUpdate 2"}},
        {SceneOperation::Simulate, true, {"a simulate 3", "b simulate 3", "c simulate 3"}},
    };
    for (const OperationCase& c : cases) {
        journal.clear();
        // The three probes have no parent, so the attached pass adds nothing and each name appears
        // once.
        EXPECT_TRUE(forwardBoth(c.operation, c.forceDue));
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(SceneObjectListTest, FreeObjectsRunBeforeAttachedOnesWhateverTheListOrder)
{
    // The lamp is made first because its children need its link, but it is appended after the
    // flame, so plain list order would run the child first.
    const GameObjectLink lamp = add("lamp");
    list.append(add("flame", lamp));
    list.append(lamp);
    list.append(add("smoke", lamp));
    list.append(add("boat"));
    EXPECT_TRUE(forwardBoth(SceneOperation::Update));
    // Inside each pass the list order holds: positions 1 and 3 first, then 0 and 2.
    EXPECT_EQ(journal, (Journal{"lamp update 0", "boat update 0", "flame update 0", "smoke update 0"}));
}

TEST_F(SceneObjectListTest, EmptyAndDeadLinksArePassedOverAndTheDeadOneReported)
{
    const GameObjectLink a = add("a");
    // The second object made, which is why the message below names index 2.
    const GameObjectLink gone = add("gone");
    const GameObjectLink b = add("b");
    list.append(a);
    list.append(GameObjectLink());
    list.append(gone);
    list.append(b);
    // Destroyed only after it was appended, so the list is left holding a link to an object that
    // no longer exists.
    objects.destroy(gone.index());
    EXPECT_TRUE(forwardBoth(SceneOperation::Simulate));
    EXPECT_EQ(journal, (Journal{"a simulate 0", "b simulate 0"}));
    // Once for each of the two passes; the empty link is silent.
    EXPECT_EQ(count("Try to access to dead object pointer [2]. Redirect to null ptr"), 2);
    EXPECT_EQ(count("OUT OF OBJECT ACCESS index [0]"), 0);
    EXPECT_EQ(list.size(), 4) << "forwarding leaves the list as it is";
}

TEST_F(SceneObjectListTest, AnObjectAppendedDuringThePassIsReachedInIt)
{
    // Only position 2 is due, and the list starts with two entries, so a set bit can only come
    // from the appended object.
    list.schedule.counters[0] = {2, 40};
    const GameObjectLink spawner = add("spawner");
    const GameObjectLink spark = add("spark");
    list.append(spawner);
    list.append(add("rock"));
    probe(spawner).during = [this, spark] {
        // find() gives -1 for an absent link. The check keeps the spark to one entry however often
        // the spawner is called.
        if (list.find(spark) < 0)
            list.append(spark);
    };
    EXPECT_TRUE(list.forward(time, false, SceneOperation::Simulate, false));
    EXPECT_EQ(journal, (Journal{"spawner simulate 0", "rock simulate 0", "spark simulate 1"}))
        << "the newcomer takes the flags of the position it lands at";
}

TEST_F(SceneObjectListTest, ARefusalLowersTheResultAndTheOthersStillRun)
{
    // The refusing object is free and its follower attached, so a refusal by either shows up in
    // the result of just one pass.
    const GameObjectLink refuses = add("refuses");
    const GameObjectLink follower = add("follower", refuses);
    list.append(add("first"));
    list.append(refuses);
    list.append(follower);
    list.append(add("last"));
    probe(refuses).answer = false;
    EXPECT_FALSE(list.forward(time, false, SceneOperation::Update, false));
    EXPECT_TRUE(list.forward(time, true, SceneOperation::Update, false)) << "the refusal was in the other pass";
    // The follower ran although its parent had refused in the pass before.
    EXPECT_EQ(journal, (Journal{"first update 0", "refuses update 0", "last update 0", "follower update 0"}));
    probe(follower).answer = false;
    EXPECT_FALSE(list.forward(time, true, SceneOperation::Update, false));
}

TEST_F(SceneObjectListTest, RemovingMovesTheLastEntryIntoThePlace)
{
    struct RemoveCase {
        const char* what;
        int32_t position;
        std::vector<uint32_t> expected;
    };
    const RemoveCase cases[] = {
        {"a middle entry takes the last", 1, {1, 4, 3}},
        {"the first entry takes the last", 0, {4, 2, 3}},
        {"the last entry just goes", 3, {1, 2, 3}},
        {"a position past the end removes nothing", 4, {1, 2, 3, 4}},
        {"a negative position removes nothing", -1, {1, 2, 3, 4}},
    };
    for (const RemoveCase& c : cases) {
        list.clear();
        // Plain numbers serve as links here: the list only stores and moves them, and no object is
        // looked up.
        for (uint32_t link = 1; link <= 4; ++link)
            list.append(GameObjectLink(link));
        // Removing position 1 from 1, 2, 3, 4 puts the 4 in its place and shortens the list to 1,
        // 4, 3. The order of the entries is not kept.
        list.removeAt(c.position);
        std::vector<uint32_t> words;
        for (int32_t i = 0; i < list.size(); ++i)
            words.push_back(list.at(i).word());
        EXPECT_EQ(words, c.expected) << c.what;
    }
    // The last case removed nothing, so the list still holds four entries. Reading at -1 or at 4
    // gives the empty link, whose word is 0.
    EXPECT_EQ(list.at(-1).word(), 0u);
    EXPECT_EQ(list.at(list.size()).word(), 0u);
    EXPECT_EQ(list.find(GameObjectLink(9u)), -1);
}

} // namespace
} // namespace kv
