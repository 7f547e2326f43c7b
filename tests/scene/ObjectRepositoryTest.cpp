// The object repository: links handed out and reused last freed first, the
// saved block written and read back byte for byte through a factory, and
// broken blocks (written by the repository, then cut or altered) refused.
#include "scene/ObjectRepository.h"

#include "core/log/Logger.h"
#include "core/thread/SpinLock.h"
#include "scene/SceneRecord.h"
#include "scene/StandInObject.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kv {
namespace {

// Makes stand-ins of every kind but scenes, which it makes as scenes.
struct RecordingFactory final : GameObjectFactory {
    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
        int32_t link) override
    {
        made.push_back(name);
        std::unique_ptr<GameObject> object;
        if (kind == OBJECT_SCENE)
            object = std::make_unique<Scene>(name);
        else
            object = std::make_unique<StandInObject>(kind, name, subtype, sceneIndex);
        GameObject* placed = object.get();
        return into->allocate(object, link) == link ? placed : nullptr;
    }
    ObjectRepository* into = nullptr;
    std::vector<std::string> made;
};

// The scene "harbour" is the block's first record: its body follows the
// header (free count 1, position 3, slot count 7) and its own (kind, scene
// index, link, subtype, the name's length and the name).
constexpr size_t SCENE_BODY = 12 + 4 * 4 + 1 + 7;

size_t emptySceneRecordSize()
{
    Scene scene("harbour");
    MemoryStream out;
    return static_cast<size_t>(scene.write(out));
}

std::unique_ptr<GameObject> standIn(int32_t kind, const char* name, int32_t sceneIndex = 1, int32_t subtype = 0)
{
    return std::make_unique<StandInObject>(kind, name, subtype, sceneIndex);
}

// Tells, as it is deleted, whether another thread could take the lock then.
class LockProbe final : public GameObject {
public:
    LockProbe(SpinLock& lock, int32_t& heldAtDeletion) : GameObject("probe"), lock_(lock), held_(heldAtDeletion) {}
    ~LockProbe() override
    {
        std::thread other([this] {
            const bool taken = lock_.try_lock();
            if (taken)
                lock_.unlock();
            held_ = taken ? 0 : 1;
        });
        other.join();
    }
    int32_t type() const override { return OBJECT_MODEL; }
    int32_t sceneIndex() const override { return 0; }

private:
    SpinLock& lock_;
    int32_t& held_;
};

class ObjectRepositoryTest : public testing::Test {
protected:
    int32_t add(std::unique_ptr<GameObject> object, int32_t requested = 0)
    {
        return objects.allocate(object, requested);
    }
    bool logged(const std::string& text) { return count(text) > 0; }
    int32_t count(const std::string& text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            n += log->record(i).text == text ? 1 : 0;
        return n;
    }
    // The scene "harbour" (1) and objects of five kinds in it, a sound with
    // a subtype of its own, a particle following the model's bone, and a
    // freed slot (4) among them.
    std::string savedBlock()
    {
        EXPECT_EQ(objects.createScene("harbour"), 1);
        EXPECT_EQ(add(standIn(OBJECT_MODEL, "hero")), 2);
        EXPECT_EQ(add(standIn(OBJECT_PARTICLE, "smoke")), 3);
        EXPECT_EQ(add(standIn(OBJECT_LIGHT, "gone")), 4);
        EXPECT_EQ(add(standIn(OBJECT_SOUND, "bell", 0, 2)), 5);
        EXPECT_EQ(add(standIn(OBJECT_TRIGGER, "gate")), 6);
        EXPECT_EQ(add(standIn(OBJECT_LIGHT, "lantern")), 7);
        objects.destroy(4);
        GameObject* smoke = objects.object(3);
        smoke->parentLink.parent = 2;
        smoke->parentLink.boneName = "bip01 head";
        smoke->parentLink.offset = PoseMatrix::translation({0.0f, 0.25f, 0.0f});
        MemoryStream out;
        EXPECT_GT(objects.write(out), 0);
        return test::contentsOf(out);
    }
    int32_t readInto(ObjectRepository& into, const std::string& bytes)
    {
        MemoryStream in = test::memoryStreamOf(bytes);
        factory.into = &into;
        return into.read(in, factory);
    }

    ScopedLogger log;
    ObjectRepository objects;
    RecordingFactory factory;
};

TEST_F(ObjectRepositoryTest, LinksAreReusedLastFreedFirst)
{
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "a")), 1);
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "b")), 2);
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "c")), 3);
    objects.destroy(1);
    objects.destroy(2);
    EXPECT_EQ(objects.object(2), nullptr);
    EXPECT_TRUE(logged("Try to access to dead object pointer [2]. Redirect to null ptr"));
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "d")), 2);
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "e")), 1);
    EXPECT_EQ(objects.object(1)->name(), "e");
    // A detached object and a link beyond the slots get no slot.
    std::unique_ptr<GameObject> detached = standIn(OBJECT_SOUND, "AUTO");
    EXPECT_EQ(objects.allocate(detached, ObjectRepository::DETACHED), 0);
    ASSERT_NE(detached, nullptr) << "the caller keeps it";
    EXPECT_EQ(objects.allocate(detached, 9), 0);
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "f")), 4);
    EXPECT_EQ(objects.object(0), nullptr);
    EXPECT_EQ(objects.object(5), nullptr);
    EXPECT_TRUE(logged("OUT OF OBJECT ACCESS index [5]"));
}

TEST_F(ObjectRepositoryTest, ARequestedIndexHoldsForOneAllocation)
{
    // Slots 1 to 4, then 2 and 4 freed: the free stack is {1, 3}.
    StandInObject held[4] = {{OBJECT_MODEL, "a", 0, 1}, {OBJECT_MODEL, "b", 0, 1}, {OBJECT_MODEL, "c", 0, 1},
        {OBJECT_MODEL, "d", 0, 1}};
    for (StandInObject& object : held)
        ASSERT_NE(objects.allocate(object), 0);
    Obj_FREE(&held[1]);
    Obj_FREE(&held[3]);
    struct Case {
        int32_t requested;
        int32_t link;
        std::vector<int32_t> freeAfter;
        const char* what;
    };
    const Case cases[] = {
        {ObjectRepository::DETACHED, 0, {1, 3}, "a detached object takes no slot"},
        {5, 0, {1, 3}, "beyond the slots: none"},
        {1, 0, {1, 3}, "a slot that holds an object is not taken from it"},
        {2, 2, {3}, "a freed slot asked for leaves the free stack"},
        {0, 4, {}, "otherwise the last freed"},
        {0, 5, {}, "then a new slot"},
    };
    std::vector<std::unique_ptr<StandInObject>> made;
    for (const Case& c : cases) {
        made.push_back(std::make_unique<StandInObject>(OBJECT_SOUND, c.what, 0, 1));
        EXPECT_EQ(objects.allocate(*made.back(), c.requested), c.link) << c.what;
        EXPECT_EQ(made.back()->selfLink(), c.link) << c.what;
        EXPECT_EQ(objects.freePositions(), c.freeAfter) << c.what;
        // The request is spent: the next object is placed as usual (and
        // freed again, which puts the stack back as it was).
        StandInObject next(OBJECT_SOUND, "next", 0, 1);
        EXPECT_NE(objects.allocate(next), 0) << c.what;
        Obj_FREE(&next);
    }
    objects.releaseAll();
}

TEST_F(ObjectRepositoryTest, AnObjectThatGoesGivesItsSlotBack)
{
    auto lantern = std::make_unique<StandInObject>(OBJECT_LIGHT, "lantern", 0, 1);
    const GameObjectLink link = objects.allocate(*lantern);
    ASSERT_EQ(link.object(), lantern.get());
    lantern.reset();
    EXPECT_EQ(link.object(), nullptr);
    EXPECT_TRUE(logged("Try to access to dead object pointer [1]. Redirect to null ptr"));
    EXPECT_EQ(objects.freePositions(), std::vector<int32_t>{0});
    // Once the slot is given again, the same link reaches the new object.
    StandInObject buoy(OBJECT_MODEL, "buoy", 0, 1);
    EXPECT_EQ(objects.allocate(buoy), 1);
    EXPECT_EQ(link.object(), &buoy);
    objects.releaseAll();
    EXPECT_EQ(buoy.selfLink(), 0) << "forgotten, not deleted";
}

TEST_F(ObjectRepositoryTest, ReleasingEverythingHoldsTheEngineLock)
{
    SpinLock engineLock(1);
    objects.setEngineLock(&engineLock);
    int32_t held = -1;
    std::unique_ptr<GameObject> probe = std::make_unique<LockProbe>(engineLock, held);
    ASSERT_EQ(objects.allocate(probe), 1);
    objects.releaseAll();
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(logged("Object repository release unreferenced game object [0] [model] [probe]"));
    EXPECT_EQ(objects.slotCount(), 0);
    EXPECT_TRUE(objects.freePositions().empty());
    // Now that the lock is free again, so is the table.
    EXPECT_TRUE(engineLock.try_lock());
    engineLock.unlock();
}

TEST_F(ObjectRepositoryTest, WhatIsLeftAtExitIsReportedUnlessSilenced)
{
    struct Case {
        bool release;
        bool destroy;
        uint32_t flags;
        int32_t reports;
        const char* what;
    };
    const Case cases[] = {
        {true, false, 0, 0, "everything released"},
        {false, false, 0, 1, "a live object left"},
        {false, true, 0, 1, "a dead slot left"},
        {false, false, ObjectRepository::STATE_QUIET_RELEASE, 0, "release reports silenced"},
    };
    for (const Case& c : cases) {
        log->clear();
        {
            ObjectRepository left;
            left.setStateFlags(&c.flags);
            std::unique_ptr<GameObject> object = standIn(OBJECT_MODEL, "hero");
            ASSERT_EQ(left.allocate(object), 1);
            if (c.destroy)
                left.destroy(1);
            if (c.release)
                left.releaseAll();
        }
        EXPECT_EQ(count(" Not all repository object released before exit. Call developers."), c.reports) << c.what;
    }
}

TEST_F(ObjectRepositoryTest, ReadingReportsProgressBeforeEachRecord)
{
    const std::string block = savedBlock();
    ObjectRepository loaded;
    std::vector<std::pair<int32_t, float>> reports;
    loaded.setProgressReport([&reports](int32_t stage, float fraction) { reports.emplace_back(stage, fraction); });
    ASSERT_EQ(readInto(loaded, block), static_cast<int32_t>(block.size()));
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, float>>(6, {ObjectRepository::PROGRESS_REFRESH, 0.0f})));
    loaded.releaseAll();
    objects.releaseAll();
}

TEST_F(ObjectRepositoryTest, ASavedBlockComesBackByteForByte)
{
    const std::string block = savedBlock();
    ObjectRepository loaded;
    EXPECT_EQ(readInto(loaded, block), static_cast<int32_t>(block.size()));
    // Scenes first, then the kinds in their saved order.
    EXPECT_EQ(factory.made, (std::vector<std::string>{"harbour", "smoke", "hero", "lantern", "gate", "bell"}));
    EXPECT_EQ(loaded.slotCount(), 7);
    EXPECT_EQ(loaded.freePositions(), std::vector<int32_t>{3});
    ASSERT_NE(loaded.object(3), nullptr);
    EXPECT_EQ(loaded.object(3)->parentLink.boneName, "bip01 head");
    EXPECT_EQ(loaded.object(5)->subtype(), 2);
    EXPECT_NE(loaded.scene(1), nullptr);
    EXPECT_EQ(loaded.object(4), nullptr);
    MemoryStream again;
    ASSERT_GT(loaded.write(again), 0);
    // All but the scene's flag word, where reading marked the path grid to
    // be fetched again and every scheduled task due.
    std::string expected = block;
    const int32_t restoredFlags = static_cast<int32_t>(SceneRecord::FLAG_RELOAD_PATH_GRID | SceneRecord::FLAG_FORCE_DUE);
    std::memcpy(expected.data() + SCENE_BODY, &restoredFlags, 4);
    EXPECT_EQ(test::contentsOf(again), expected);
    // The freed slot is the first one given again.
    std::unique_ptr<GameObject> next = standIn(OBJECT_MODEL, "new");
    EXPECT_EQ(loaded.allocate(next), 4);
    loaded.releaseAll();
    objects.releaseAll();
}

TEST_F(ObjectRepositoryTest, BrokenBlocksAreRefused)
{
    const std::string block = savedBlock();
    // The header: free count 1, position 3, slot count 7; the scene's record
    // starts at 12 with its kind, then its scene index, link and subtype.
    const auto altered = [&block](size_t at, int32_t value) {
        std::string bytes = block;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a negative free count", altered(0, -1), "Can't load object: save file data is broken"},
        {"more free positions than bytes", altered(0, 1 << 28), "Can't load object: save file data is broken"},
        {"a free position outside the slots", altered(4, 7), "Can't load object: save file data is broken"},
        {"a negative slot count", altered(8, -5), "Can't load object: save file data is broken"},
        {"a slot count beyond any game", altered(8, 1 << 30), "Can't load object: save file data is broken"},
        {"kind 13", altered(12, 13), "Can't load object: save file data is broken"},
        {"kind -1", altered(12, -1), "Can't load object: save file data is broken"},
        {"kind 4", altered(12, 4), "Can't create physics scene [harbour] for loading"},
        {"kind 8", altered(12, 8), " Invalid game object type. Load stream corrupted"},
        {"a link outside the slots", altered(20, 8), "Can't load object: save file data is broken"},
        {"link 0", altered(20, 0), "Can't load object: save file data is broken"},
        {"a name of 200 bytes", [&block] {
             std::string bytes = block;
             bytes[28] = static_cast<char>(200);
             return bytes;
         }(), "Can't load object: save file data is broken"},
        // The scene's bone name length follows its body (an empty scene's
        // record), its parent and offset.
        {"a bone name of 200 bytes", [&block] {
             std::string bytes = block;
             bytes[SCENE_BODY + emptySceneRecordSize() + 4 + 48] = static_cast<char>(200);
             return bytes;
         }(), "Can't read parent link: bone name of 200 characters"},
    };
    for (const Case& c : cases) {
        log->clear();
        ObjectRepository loaded;
        EXPECT_EQ(readInto(loaded, c.bytes), -1) << c.what;
        EXPECT_TRUE(logged(c.message)) << c.what;
        loaded.releaseAll();
    }
    // Two records of one link: the second is refused, the first stays.
    {
        ObjectRepository loaded;
        std::string twice = block;
        // The scene's record (kind .. parent link) repeated after the block.
        const size_t sceneRecord = 4 * 4 + 1 + 7 + 4 + 48 + 2;
        twice += block.substr(12, sceneRecord);
        EXPECT_EQ(readInto(loaded, twice), -1);
        EXPECT_NE(loaded.scene(1), nullptr);
        loaded.releaseAll();
    }
    // Cut anywhere, the block is refused or read whole, never overrun.
    for (size_t size = 0; size < block.size(); ++size) {
        ObjectRepository loaded;
        EXPECT_LE(readInto(loaded, block.substr(0, size)), static_cast<int32_t>(size)) << size;
        loaded.releaseAll();
    }
    objects.releaseAll();
}

} // namespace
} // namespace kv
