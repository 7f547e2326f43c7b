// The object repository: links handed out and reused last freed first, the
// saved block written and read back byte for byte through a factory, and
// broken blocks (written by the repository, then cut or altered) refused.
#include "scene/ObjectRepository.h"

#include "core/log/Logger.h"
#include "scene/StandInObject.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
        return into->adopt(object, link) == link ? placed : nullptr;
    }
    ObjectRepository* into = nullptr;
    std::vector<std::string> made;
};

std::unique_ptr<GameObject> standIn(int32_t kind, const char* name, int32_t sceneIndex = 1, int32_t subtype = 0)
{
    return std::make_unique<StandInObject>(kind, name, subtype, sceneIndex);
}

class ObjectRepositoryTest : public testing::Test {
protected:
    int32_t add(std::unique_ptr<GameObject> object, int32_t requested = 0)
    {
        return objects.adopt(object, requested);
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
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
    EXPECT_EQ(objects.adopt(detached, ObjectRepository::DETACHED), 0);
    ASSERT_NE(detached, nullptr) << "the caller keeps it";
    EXPECT_EQ(objects.adopt(detached, 9), 0);
    EXPECT_EQ(add(standIn(OBJECT_MODEL, "f")), 4);
    EXPECT_EQ(objects.object(0), nullptr);
    EXPECT_EQ(objects.object(5), nullptr);
    EXPECT_TRUE(logged("OUT OF OBJECT ACCESS index [5]"));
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
    EXPECT_EQ(test::contentsOf(again), block);
    // The freed slot is the first one given again.
    std::unique_ptr<GameObject> next = standIn(OBJECT_MODEL, "new");
    EXPECT_EQ(loaded.adopt(next), 4);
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
        // The scene's bone name length follows its body (its shadows' two
        // empty counts), its parent and offset.
        {"a bone name of 200 bytes", [&block] {
             std::string bytes = block;
             bytes[96] = static_cast<char>(200);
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
