// A loaded physics model over the physics model manager: its description
// entry is looked up by name, names the actors that can be shown, counts a
// pushed model among its owners and goes back to its name alone at the
// model's release.
#include "character/PhysicsModelResourceEntry.h"

#include "PhysicsObjectFakes.h"
#include "character/PhysicsGame.h"
#include "character/PhysicsModelDataManager.h"
#include "core/resource/ResourceEntry.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

tools::PhysActorFields actorNamed(const char* name)
{
    tools::PhysActorFields actor;
    actor.name = name;
    actor.kind = KvPhysicsRigit::RIGIT_SPHERE;
    actor.kindData = {0.2f};
    return actor;
}

TEST(PhysicsModelResourceEntry, ALoadedModelUsesItsDescriptionEntry)
{
    PhysicsGame game;
    tools::PhysModelFields keeper;
    keeper.actors = {actorNamed("torso"), actorNamed("head")};
    game.description("keeper", keeper);
    ASSERT_TRUE(game.start());
    PhysicsModelDataManager manager(*game.context);
    ResourceEntry* entry = manager.findOrCreate("keeper", true);
    ASSERT_NE(entry, nullptr);

    PhysicsModelRecord record;
    record.actorFlags = {0, PhysicsActor::FLAG_ENABLED};
    PhysicsModel body("keeper", std::make_unique<PhysicsModelResourceEntry>(manager, "keeper"));
    MemoryStream in;
    const std::string bytes = record.bytes();
    ASSERT_EQ(in.write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    in.setPosition(0);
    ASSERT_EQ(body.read(in), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(body.GameObject::name(), "keeper");

    // Hiding by name loads the header for the actor's name; nothing more.
    ASSERT_TRUE(entry->slot().loadHeader(nullptr));
    EXPECT_TRUE(body.setVisible(false, "head"));
    EXPECT_EQ(body.actors()[1].flags & PhysicsActor::FLAG_ENABLED, 0u);
    EXPECT_FALSE(body.setVisible(false, "tail"));

    ASSERT_TRUE(body.push());
    EXPECT_TRUE(entry->hasOwners());
    EXPECT_TRUE(body.release());
    EXPECT_FALSE(entry->hasOwners()) << "release pops first";
    EXPECT_FALSE(entry->slot().has(SLOT_HEADER)) << "an unowned description goes back to its name";
}

TEST(PhysicsModelResourceEntry, AMissingDescriptionLoadsNothing)
{
    PhysicsGame game;
    ASSERT_TRUE(game.start());
    PhysicsModelDataManager manager(*game.context);
    PhysicsModelResourceEntry unknown(manager, "nobody");
    EXPECT_TRUE(unknown.invalid());
    EXPECT_FALSE(unknown.loadHeader());
    EXPECT_FALSE(unknown.allocate());
    EXPECT_EQ(unknown.actorCount(), 0);
    EXPECT_EQ(unknown.findActor("torso"), -1);
    (void)manager.findOrCreate("nobody", false);
    EXPECT_TRUE(unknown.invalid()) << "its file is missing";
    EXPECT_FALSE(unknown.loadHeader());
}

} // namespace
} // namespace kv::test
