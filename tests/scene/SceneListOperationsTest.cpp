// The scene's lists of models, sprites, particle effects and lights, one
// table row per kind: names are unique within a list, an object that cannot
// be made or placed leaves no entry and no slot behind, deleting moves the
// last entry into the freed place, and an object made while the scene is
// pushed is pushed with it.
#include "core/log/Logger.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kv {
namespace {

// One kind of the scene's lists, as a test drives it.
struct ListKind {
    // Labels the failure trace, and lets the push test pick out the sprite row.
    const char* kind;
    // Takes scene, name, placement and slot link. Link 0 leaves the choice of slot to the
    // repository; another value asks for that very slot. The data name is fixed in each row.
    std::function<GameObject*(Scene&, const std::string&, const PoseMatrix&, int32_t)> create;
    // Each row casts the object down without a check, so it must come from the same row's create.
    // A null pointer survives the cast and reaches the scene as null.
    std::function<bool(Scene&, GameObject*)> remove;
    // Hands out the scene's own list by reference. The rows spell out the return type for this:
    // without it the lambda would return a copy, and the reference would point to a destroyed
    // temporary.
    std::function<const std::vector<GameObjectLink>&(const Scene&)> links;
    // Hides that models and lights keep this in a field, while sprites and particles answer
    // through a method.
    std::function<bool(const GameObject&)> pushed;
    // The log texts are compared whole and have names built in, so the tests have to call the
    // object "a" and the scene "harbour".
    const char* duplicate;
    const char* noSlot;
    // The line after the critical one; null where the placement is refused
    // as the object is made.
    const char* badPlacement;
    // Names "tower", the scene asked to delete, and not "harbour", which holds the object.
    const char* notFound;
};

// Built on the first call and shared by the tests. The tests run through the rows in one scene
// without clearing up in between, which works because each list checks names on its own: a model
// "a" and a light "a" can stand side by side.
const std::vector<ListKind>& listKinds()
{
    static const std::vector<ListKind> kinds = {
        {"model",
            [](Scene& s, const std::string& name, const PoseMatrix& at, int32_t link) -> GameObject* {
                return s.createModel("lamp", name, at, true, link);
            },
            [](Scene& s, GameObject* o) { return s.deleteModel(static_cast<Model*>(o)); },
            [](const Scene& s) -> const std::vector<GameObjectLink>& { return s.modelLinks(); },
            [](const GameObject& o) { return static_cast<const Model&>(o).pushed; },
            "Object with name [a] already exist in scene [harbour]",
            "Cannot create model instance [a] ( model data [lamp]) in scene [harbour]",
            "Fail to initialize object [a](model [lamp]) for scene [harbour]",
            "Can't find model object [a] in scene [tower]"},
        {"sprite",
            [](Scene& s, const std::string& name, const PoseMatrix& at, int32_t link) -> GameObject* {
                return s.createSprite("panel", name, at, link);
            },
            [](Scene& s, GameObject* o) { return s.deleteSprite(static_cast<Sprite*>(o)); },
            [](const Scene& s) -> const std::vector<GameObjectLink>& { return s.spriteLinks(); },
            [](const GameObject& o) { return static_cast<const Sprite&>(o).pushed(); },
            "Sprite with name [a] already exist in scene [harbour]",
            "Cannot create sprite instance [a] ( model data [panel]) in scene [harbour]",
            "Fail to initialize sprite [a](source [panel]) for scene [harbour]",
            "Can't find model object [a] in scene [tower]"},
        {"particle",
            [](Scene& s, const std::string& name, const PoseMatrix& at, int32_t link) -> GameObject* {
                // Turns the name into a C string, so this row cannot pass a null name; automatic
                // names have their own test below.
                return s.createParticle("smoke", name.c_str(), 1.0f, at, link);
            },
            [](Scene& s, GameObject* o) { return s.deleteParticle(static_cast<Particle*>(o)); },
            [](const Scene& s) -> const std::vector<GameObjectLink>& { return s.particleLinks(); },
            [](const GameObject& o) { return static_cast<const Particle&>(o).pushed(); },
            "Particle with name [a] already exist: Name can't be duplicated",
            "Cannot create particle instance [a] ( particle data [smoke]) in scene [harbour]",
            "Fail to initialize particle",
            "Can't find particle object [a] in scene [tower]"},
        {"light",
            [](Scene& s, const std::string& name, const PoseMatrix& at, int32_t link) -> GameObject* {
                // The false lets the light be pushed at once when the scene is already pushed; the
                // true case has its own test below.
                return s.addLight("lantern", name, &at, false, link);
            },
            [](Scene& s, GameObject* o) { return s.deleteLight(static_cast<Light*>(o)); },
            [](const Scene& s) -> const std::vector<GameObjectLink>& { return s.lightLinks(); },
            [](const GameObject& o) { return static_cast<const Light&>(o).pushed; },
            "Can't add light [a] to scene [harbour]: Name already used",
            "Can't add light [a] to scene [harbour]",
            nullptr,
            "Can't delete light [a] from scene [tower]: Light not found"},
    };
    return kinds;
}

// A single NaN coordinate is enough for each kind to refuse the placement.
PoseMatrix notFinite()
{
    return PoseMatrix::translation(Vector3{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
}

class SceneListOperationsTest : public testing::Test {
protected:
    // The scene is created but not initialized, and there is neither a host nor a light set
    // library: the list operations tested here need none of them. The scene data has to be set
    // before the scene is made.
    void SetUp() override
    {
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        log->clear();
    }
    void TearDown() override
    {
        (void)scene->release();
        // Null in the tests that make no second scene.
        if (other)
            (void)other->release();
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    ScopedLogger log;
    // "harbour" has scene data: its pushes push its objects.
    test::SceneResources resources{{}, {}, {{"harbour", "scene harbour\n"}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Scene* other = nullptr;
};

TEST_F(SceneListOperationsTest, ASecondObjectOfTheSameNameIsRefused)
{
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        GameObject* first = kind.create(*scene, "a", PoseMatrix::identity(), 0);
        ASSERT_NE(first, nullptr);
        // The placement differs from the first object's, so it is the name alone that causes the
        // refusal.
        EXPECT_EQ(kind.create(*scene, "a", PoseMatrix::translation({1.0f, 0.0f, 0.0f}), 0), nullptr);
        EXPECT_TRUE(logged(kind.duplicate));
        ASSERT_EQ(kind.links(*scene).size(), 1u);
        EXPECT_EQ(kind.links(*scene)[0].object(), first);
    }
}

TEST_F(SceneListOperationsTest, AnObjectThatCannotBeMadeOrPlacedLeavesNoEntryAndNoSlot)
{
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        // Taken anew for each kind, because the kinds before it each leave an object "a" alive.
        const int32_t live = objects.liveCount();
        log->clear();
        // The scene's own slot cannot be given to another object.
        EXPECT_EQ(kind.create(*scene, "a", PoseMatrix::identity(), scene->selfLink()), nullptr);
        EXPECT_TRUE(logged(kind.noSlot));
        log->clear();
        // With link 0 a slot can be had, so this time the placement is the only reason to fail.
        EXPECT_EQ(kind.create(*scene, "a", notFinite(), 0), nullptr);
        if (kind.badPlacement) {
            EXPECT_TRUE(logged("---------------------- CRITICAL SCENE ERROR --------------------------------"));
            EXPECT_TRUE(logged(kind.badPlacement));
        } else {
            // The light reports a bad placement with the same text as a missing slot. The log was
            // cleared in between, so the text has to come from this second attempt.
            EXPECT_TRUE(logged(kind.noSlot));
        }
        EXPECT_TRUE(kind.links(*scene).empty());
        // An empty list is not enough: an object dropped from the list but still held by the
        // repository would show up here as one more live object.
        EXPECT_EQ(objects.liveCount(), live);
        // The name is free again.
        EXPECT_NE(kind.create(*scene, "a", PoseMatrix::identity(), 0), nullptr);
    }
}

TEST_F(SceneListOperationsTest, DeletingMovesTheLastEntryIntoTheFreedPlace)
{
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        GameObject* a = kind.create(*scene, "a", PoseMatrix::identity(), 0);
        GameObject* b = kind.create(*scene, "b", PoseMatrix::identity(), 0);
        GameObject* c = kind.create(*scene, "c", PoseMatrix::identity(), 0);
        ASSERT_TRUE(a && b && c);
        // Read before the removal, because the object must not be touched once the repository has
        // deleted it.
        const int32_t gone = a->selfLink();
        EXPECT_TRUE(kind.remove(*scene, a));
        EXPECT_FALSE(objects.alive(gone)) << "the repository deleted it";
        const std::vector<GameObjectLink>& links = kind.links(*scene);
        ASSERT_EQ(links.size(), 2u);
        // From a, b, c the last entry c takes place 0 and the list shrinks to c, b; moving the
        // rest up would have given b, c. An index into the list therefore does not keep its object
        // across a delete.
        EXPECT_EQ(links[0].object(), c);
        EXPECT_EQ(links[1].object(), b);
    }
}

TEST_F(SceneListOperationsTest, DeletingAnObjectOfAnotherSceneIsRefused)
{
    other = objects.scene(objects.createScene("tower"));
    ASSERT_NE(other, nullptr);
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        GameObject* a = kind.create(*scene, "a", PoseMatrix::identity(), 0);
        ASSERT_NE(a, nullptr);
        // The object is valid and alive; it is refused only because it is not in the list of the
        // scene that was asked.
        EXPECT_FALSE(kind.remove(*other, a));
        EXPECT_TRUE(logged(kind.notFound));
        EXPECT_EQ(kind.links(*scene).size(), 1u);
        EXPECT_TRUE(objects.alive(a->selfLink()));
    }
}

TEST_F(SceneListOperationsTest, DeletingNoObjectIsReportedAndChangesNothing)
{
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        ASSERT_NE(kind.create(*scene, "a", PoseMatrix::identity(), 0), nullptr);
        log->clear();
        EXPECT_FALSE(kind.remove(*scene, nullptr));
        // The same text for each kind, so it stands here and not in the table.
        EXPECT_TRUE(logged("Game object error [NULL]: Memory broken in GameObject index access"));
        EXPECT_EQ(kind.links(*scene).size(), 1u);
    }
}

TEST_F(SceneListOperationsTest, AnObjectMadeWhileTheSceneIsPushedIsPushedWithIt)
{
    // One object of each kind is made before the push; each becomes entry 0 of its list, which the
    // second loop looks up again.
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        GameObject* before = kind.create(*scene, "before", PoseMatrix::identity(), 0);
        ASSERT_NE(before, nullptr);
        EXPECT_FALSE(kind.pushed(*before));
    }
    ASSERT_TRUE(scene->push());
    for (const ListKind& kind : listKinds()) {
        SCOPED_TRACE(kind.kind);
        // A sprite starts hidden, and a hidden sprite is not pushed (see
        // the sprite's own tests).
        if (std::string(kind.kind) == "sprite")
            continue;
        // The scene was pushed before this object existed, so creation itself has to push it.
        GameObject* during = kind.create(*scene, "during", PoseMatrix::identity(), 0);
        ASSERT_NE(during, nullptr);
        EXPECT_TRUE(kind.pushed(*during));
        EXPECT_TRUE(kind.pushed(*kind.links(*scene)[0].object())) << "pushed with the scene";
    }
    // After the pop no entry may still count as pushed, whether it was made before the push or
    // during it.
    ASSERT_TRUE(scene->pop());
    for (const ListKind& kind : listKinds())
        for (const GameObjectLink link : kind.links(*scene))
            EXPECT_FALSE(kind.pushed(*link.object())) << kind.kind;
}

TEST_F(SceneListOperationsTest, ALightMadeWithoutPushingStaysOutUntilTheNextPush)
{
    ASSERT_TRUE(scene->push());
    // The last argument keeps the light out of the push now under way; the null pointer gives it
    // no placement of its own.
    Light* light = scene->addLight("lantern", "quiet", nullptr, true);
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->pushed);
    ASSERT_TRUE(scene->pop());
    // The argument counts for the creation only: the next push takes the light like the others.
    ASSERT_TRUE(scene->push());
    EXPECT_TRUE(light->pushed);
    ASSERT_TRUE(scene->pop());
}

TEST_F(SceneListOperationsTest, AParticleWithoutANameIsNamedAutomaticallyAndIsNotTestedForDuplicates)
{
    Particle* first = scene->createParticle("smoke", nullptr, 1.0f, PoseMatrix::identity());
    // The same call again succeeds, where a given name would be refused the second time.
    Particle* second = scene->createParticle("smoke", nullptr, 1.0f, PoseMatrix::identity());
    ASSERT_TRUE(first && second);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the name open.
    EXPECT_EQ(first->name().rfind("auto_particle_", 0), 0u) << first->name();
    EXPECT_EQ(first->dataName(), "smoke");
    EXPECT_EQ(scene->particleCount(), 2);
    // The scene's own slot makes the creation fail; with no name given, the message shows [NULL]
    // in its place, not an automatic name.
    EXPECT_EQ(scene->createParticle("smoke", nullptr, 1.0f, PoseMatrix::identity(), scene->selfLink()), nullptr);
    EXPECT_TRUE(logged("Cannot create particle instance [NULL] ( particle data [smoke]) in scene [harbour]"));
}

} // namespace
} // namespace kv
