// The render core's scene-kind managers come from the factory its host
// hands it: made in the order of its members, driven through their data
// faces (initialised and released), and destroyed in its own order.
#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"
#include "core/resource/ResourceKinds.h"
#include "render/device/DeviceFixture.h"
#include "render/frame/SceneKindManagers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using KindJournal = std::vector<std::string>;

// Collects strings about the making, preloading, releasing and destruction of managers in one
// list, and compares that list with the expected order at each stage of a render core's life.
// JournalKinds owns the list and writes the "make" lines, while the managers it returns keep a
// reference to it and write the rest. JournalRender joins the factory, the host and the core, and
// its take() empties the list, so each expectation sees just what happened since the one before.
// The list has to outlive the managers, because their destructors still write to it.
class JournalKindData final : public RawResourceData<JournalKindData> {};

// A plain manager of a neutral kind that writes its end into the journal.
class JournalKindManager final
    : public KvResourceManager<JournalKindData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    JournalKindManager(ResourceContext& context, ResourceKind kind, std::string name, KindJournal& journal)
        : KvResourceManager(context, resourceType(kind)), name_(std::move(name)), journal_(journal)
    {
    }
    // A derived destructor's body runs before the base's, so the line marks the moment the
    // manager's destruction begins.
    ~JournalKindManager() override { journal_.push_back("destroy " + name_); }

private:
    std::string name_;
    // Held by reference and written to from the destructor, so the journal must live longer than
    // the manager.
    KindJournal& journal_;
};

// The same, a data manager too, writing its data-manager slots as well.
class JournalKindDataManager final
    : public ResourceDataManager<JournalKindData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    JournalKindDataManager(ResourceContext& context, ResourceKind kind, DataManagerKind dataKind, std::string name,
        KindJournal& journal)
        : ResourceDataManager(context, kind, dataKind), name_(std::move(name)), journal_(journal)
    {
    }
    ~JournalKindDataManager() override { journal_.push_back("destroy " + name_); }
    // The line is written before the base does its work, so a preload that fails is still
    // recorded. The result is the base's own.
    bool preload() override
    {
        journal_.push_back("preload " + name_);
        return ResourceDataManager::preload();
    }
    // Each call adds a line, so a release done twice would show. A call made from the base's
    // destructor would no longer reach this override.
    void releaseAll() override
    {
        journal_.push_back("release " + name_);
        ResourceDataManager::releaseAll();
    }

private:
    std::string name_;
    KindJournal& journal_;
};

class JournalKinds final : public SceneKindManagers {
public:
    KindJournal journal;

    std::unique_ptr<ResourceManagerCore> makeLights(ResourceContext& resources) override
    {
        return plain(resources, RESOURCE_LIGHT, "lights");
    }
    std::unique_ptr<ResourceManagerCore> makeModels(ResourceContext& resources) override
    {
        return plain(resources, RESOURCE_MODEL, "models");
    }
    std::unique_ptr<ResourceManagerCore> makeSprites(ResourceContext& resources) override
    {
        return plain(resources, RESOURCE_SPRITE, "sprites");
    }
    SceneKindDataManager makeParticles(ResourceContext& resources) override
    {
        return withData(resources, RESOURCE_PARTICLE, DATA_PARTICLES, "particles");
    }
    std::unique_ptr<ResourceManagerCore> makeScenes(ResourceContext& resources) override
    {
        return plain(resources, RESOURCE_SCENE, "scenes");
    }
    SceneKindDataManager makeRainMaps(ResourceContext& resources) override
    {
        return withData(resources, RESOURCE_RAIN_MAP, DATA_RAIN_MAPS, "rain maps");
    }

private:
    std::unique_ptr<ResourceManagerCore> plain(ResourceContext& resources, ResourceKind kind, const std::string& name)
    {
        journal.push_back("make " + name);
        return std::make_unique<JournalKindManager>(resources, kind, name, journal);
    }
    SceneKindDataManager withData(ResourceContext& resources, ResourceKind kind, DataManagerKind dataKind,
        const std::string& name)
    {
        journal.push_back("make " + name);
        // Ownership of the new manager moves into the returned value. The plain managers need no
        // such wrapper, as a unique_ptr carries them.
        return SceneKindDataManager::own(
            std::make_unique<JournalKindDataManager>(resources, kind, dataKind, name, journal));
    }
};

struct JournalRender : test::VideoFixture {
    // Members are built in this order and destroyed in reverse: the host takes the factory's
    // address, the core takes the host, and the journal inside the factory is still there when the
    // core's managers write their last lines.
    JournalKinds kinds;
    test::FakeRenderHost host{&kinds};
    // Held by pointer so that a test can destroy the core alone and then read the journal.
    std::unique_ptr<RenderCore> render = std::make_unique<RenderCore>(video, host, host.resources);

    JournalRender() { video.connect(host, *render); }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken = std::move(kinds.journal);
        // A moved-from vector has no promised content, so it is cleared before the next events are
        // written.
        kinds.journal.clear();
        return taken;
    }
};

TEST(RenderCoreSceneKinds, TheCoreMakesDrivesAndDestroysTheManagersItWasHandedInItsOrder)
{
    JournalRender game;
    // Nothing has been started yet: the constructor of the core alone makes the managers.
    EXPECT_EQ(game.take(),
        (std::vector<std::string> {"make lights", "make models", "make sprites", "make particles", "make scenes",
            "make rain maps"}));
    // Addresses are compared, so each accessor must return the manager of its own kind, with the
    // very type object that resourceType gives.
    EXPECT_EQ(&game.render->lights().type(), &resourceType(RESOURCE_LIGHT));
    EXPECT_EQ(&game.render->models().type(), &resourceType(RESOURCE_MODEL));
    EXPECT_EQ(&game.render->sprites().type(), &resourceType(RESOURCE_SPRITE));
    EXPECT_EQ(&game.render->particles().type(), &resourceType(RESOURCE_PARTICLE));
    EXPECT_EQ(&game.render->scenes().type(), &resourceType(RESOURCE_SCENE));

    // The particle data is initialised, then, with the sky dome built, the rain maps.
    ASSERT_TRUE(game.startAndInitialize(test::windowedSettings()) && game.render->initialize());
    EXPECT_EQ(game.take(), (std::vector<std::string> {"preload particles", "preload rain maps"}));

    game.render->release();
    // The release runs in the same order as the preload, not in reverse.
    EXPECT_EQ(game.take(), (std::vector<std::string> {"release particles", "release rain maps"}));

    // The rain maps with the shared objects first, the lights last.
    game.render.reset();
    // This is not the making order reversed: the sprites and models go before the particles and
    // scenes. No "release" line appears, so destroying a released core does not release the data
    // managers again.
    EXPECT_EQ(game.take(), (std::vector<std::string> {"destroy rain maps", "destroy sprites", "destroy models",
                               "destroy particles", "destroy scenes", "destroy lights"}));
}

} // namespace
} // namespace kv
