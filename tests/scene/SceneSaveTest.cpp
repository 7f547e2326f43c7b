// A scene in a saved game: written by the object repository with its
// objects and read back by a new one, it comes back under its link with the
// same objects in its lists (made again by their scene under their saved
// links, each once), its camera "default" current, its timers firing again,
// marked as restored; a record altered at a named offset is refused with a
// negative result and its message, without a crash.
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/script/EventSlots.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/time/CurrentTime.h"
#include "core/timer/TimerCore.h"
#include "core/timer/TimerHandlerCaller.h"
#include "core/timer/TimerItem.h"
#include "model/Model.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneRecord.h"
#include "scene/Sprite.h"
#include "support/StreamBytes.h"
#include "scene/FakeSceneHost.h"
#include "scene/SavedSceneFactory.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct HandlerLog final : TimerHandlerCaller {
    void callHandler(const char* handler, TimerItem& timer) override
    {
        calls.push_back(std::string(timer.name) + ":" + handler);
    }
    std::vector<std::string> calls;
};

class SceneSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.handlers = &handlers;
        objects.setHost(&host);
        loaded.setHost(&host);
        for (ObjectRepository* each : {&objects, &loaded}) {
            each->setLightSets(lights.get());
            each->setSceneData(lights.scenes(), lights.skies(), nullptr);
        }
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
    }
    void TearDown() override
    {
        for (ObjectRepository* each : {&objects, &loaded})
            for (int32_t link = 1; link <= each->slotCount(); ++link)
                if (Scene* made = each->scene(link))
                    (void)made->release();
        objects.releaseAll();
        loaded.releaseAll();
    }
    // A looping timer of the scene calling "ring" every second.
    void addBell(Scene& into)
    {
        TimerItem* bell = into.timers().create("bell", 1.0, nullptr, false);
        ASSERT_NE(bell, nullptr);
        bell->loop = true;
        ASSERT_TRUE(bell->setEvent(S_EVENT_ON_ACTION, "ring"));
    }
    // The scene as the object repository reads it back from its saved block.
    Scene* saveAndLoad()
    {
        MemoryStream out;
        EXPECT_GT(objects.write(out), 0);
        MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
        test::SavedSceneFactory factory(loaded);
        EXPECT_GT(loaded.read(in, factory), 0);
        return loaded.scene(scene->selfLink());
    }
    // The scene's own record, written alone.
    std::string recordOf(const Scene& saved)
    {
        MemoryStream out;
        EXPECT_GT(saved.write(out), 0);
        return test::contentsOf(out);
    }
    int32_t readRecord(const std::string& bytes)
    {
        Scene* into = loaded.scene(loaded.createScene("copy"));
        EXPECT_NE(into, nullptr);
        MemoryStream in = test::memoryStreamOf(bytes);
        return into ? into->read(in) : -1;
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    ScopedLogger log;
    HandlerLog handlers;
    test::FakeSceneHost host;
    // "harbour" places the cube, the lamp and the sprite "screen".
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    ObjectRepository loaded;
    Scene* scene = nullptr;
};

TEST_F(SceneSaveTest, TheSceneComesBackUnderItsLinkWithTheSameObjects)
{
    ASSERT_TRUE(scene->push());
    // Shown, the screen is saved visible and pushed again with its scene.
    ASSERT_TRUE(scene->findSprite(Scene::SCREEN_SPRITE)->setVisible(true));
    log->clear();
    Scene* again = saveAndLoad();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "harbour");
    // The objects not made yet when their scene's lists were read are not
    // reported as dead while the others are made.
    for (int32_t i = 0; i < log->recordCount(); ++i)
        EXPECT_EQ(log->record(i).text.find("dead object"), std::string::npos) << log->record(i).text;
    // Each object once, under its saved link, in the saved order.
    EXPECT_EQ(again->modelLinks(), scene->modelLinks());
    EXPECT_EQ(again->spriteLinks(), scene->spriteLinks());
    EXPECT_EQ(again->lightLinks(), scene->lightLinks());
    for (const char* name : {Scene::CUBE_MODEL, "lamp"}) {
        SCOPED_TRACE(name);
        const Model* model = again->findModel(name);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->selfLink(), scene->findModel(name)->selfLink());
    }
    ASSERT_NE(again->findSprite(Scene::SCREEN_SPRITE), nullptr);
    ASSERT_EQ(again->cameraCount(), 1);
    ASSERT_NE(again->currentSceneCamera(), nullptr);
    EXPECT_EQ(again->currentSceneCamera()->name(), Scene::DEFAULT_CAMERA);
    // Pushed when saved; read back it is not, and it can be pushed again.
    EXPECT_FALSE(again->pushed());
    // The count keeps the errors of before (the models' physics refused).
    const int32_t errorsBefore = log->errorCount();
    EXPECT_TRUE(again->push());
    EXPECT_EQ(log->errorCount(), errorsBefore) << log->lastText();
    EXPECT_EQ(again->pushedSpriteCount(), 1);
}

TEST_F(SceneSaveTest, ReadingMarksTheSceneRestoredAndItsFirstSimulateRunsEveryTask)
{
    ASSERT_TRUE(scene->push());
    Scene* again = saveAndLoad();
    ASSERT_NE(again, nullptr);
    struct Bit {
        uint32_t bit;
        bool set;
        const char* what;
    };
    const Bit bits[] = {
        {SceneRecord::FLAG_PUSHED, false, "pushed"},
        {SceneRecord::FLAG_RELOAD_PATH_GRID, true, "reload path grid"},
        {SceneRecord::FLAG_RAIN_SHOWN, false, "rain shown (the rain's own tests show it)"},
        {SceneRecord::FLAG_HAS_BLEND_SETS, false, "has blend sets"},
        {SceneRecord::FLAG_FORCE_DUE, true, "force due"},
    };
    for (const Bit& each : bits)
        EXPECT_EQ((again->sceneFlags & each.bit) != 0, each.set) << each.what;
    EXPECT_FALSE(again->rainVisible());
    CurrentTime time;
    EXPECT_TRUE(again->simulate(time, 0));
    EXPECT_EQ(again->sceneFlags & Scene::SCENE_FORCE_DUE, 0u);
}

TEST_F(SceneSaveTest, TheScenesTimersFireAgainAfterTheRead)
{
    addBell(*scene);
    CurrentTime time;
    time.game.delta = 0.5;
    (void)scene->updateTimers(time);
    Scene* again = saveAndLoad();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->timers().find("bell"), nullptr);
    handlers.calls.clear();
    // Half a second was counted before the save.
    (void)again->updateTimers(time);
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"bell:ring"});
    (void)again->updateTimers(time);
    (void)again->updateTimers(time);
    EXPECT_EQ(handlers.calls.size(), 2u);
}

TEST_F(SceneSaveTest, LightSetsAndDynamicWaypointsComeBackAsSaved)
{
    ASSERT_TRUE(scene->setAreaLightSet("gate", 2, "harbour_default"));
    // A script may name light sets the library lacks: their slots light
    // with none, and the game saved then loads with them lit so.
    EXPECT_FALSE(scene->setAreaLightSet("gate", 1, "harbour_lost"));
    EXPECT_FALSE(scene->setCameraLightSet("main", 0, "harbour_lost"));
    EXPECT_FALSE(scene->setDefaultLightSet("dusk", 3));
    ASSERT_EQ(scene->lightSet(3), "dusk");
    EXPECT_FALSE(scene->catchAim("spot"));
    EXPECT_FALSE(scene->catchAim("lookout"));
    EXPECT_FALSE(scene->catchAim("beacon"));
    ASSERT_EQ(scene->dynamicWaypointCount(), 3);
    Scene* again = saveAndLoad();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->lightSet(0), "harbour_default");
    EXPECT_EQ(again->lightAreaCount(), 2);
    EXPECT_EQ(again->areaLightSet("gate", 2), "harbour_default");
    EXPECT_EQ(again->areaLightSet("gate", 1), "");
    EXPECT_EQ(again->areaLightSet("main", 0), "");
    EXPECT_EQ(again->lightSet(3), "");
    EXPECT_EQ(again->lightSets().defaultLightSet(3), nullptr);
    EXPECT_NE(again->lightSets().defaultLightSet(0), nullptr);
    // Three nameless points at the all-zero placement: the old names find
    // none of them.
    ASSERT_EQ(again->dynamicWaypointCount(), 3);
    PoseMatrix zero;
    for (Vector3& row : zero.rotation.row)
        row = Vector3{0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 3; ++i) {
        const KvPose_Point& point = again->dynamicWaypointAt(i);
        EXPECT_EQ(point.name(), "");
        EXPECT_EQ(point.kind(), KVPOSE_POINT);
        EXPECT_EQ(point.pose, zero);
    }
    for (const char* name : {"spot", "lookout", "beacon"})
        EXPECT_EQ(again->findWaypoint(name), nullptr) << name;
}

TEST_F(SceneSaveTest, SavedLightSetNamesAreAskedOfTheLibrary)
{
    // A library without a package: only its built-in light sets, which lack
    // the scene's own default.
    PathTable paths;
    ResourceDB database(paths);
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    LightSetLibrary library(context);
    library.installDefaults();
    // The built-in "default" for the night, "harbour_default" the rest.
    ASSERT_TRUE(scene->setDefaultLightSet("default", 3));
    struct Case {
        LightSetLibrary* library;
        bool restored;
        const char* what;
    };
    const Case cases[] = {{lights.get(), true, "a library with every name"},
        {&library, false, "a library without the scene's default"}, {nullptr, false, "no library"}};
    const std::string record = recordOf(*scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        Scene* into = loaded.scene(loaded.createScene("copy"));
        ASSERT_NE(into, nullptr);
        into->setLightSets(c.library);
        MemoryStream in = test::memoryStreamOf(record);
        EXPECT_EQ(into->read(in) >= 0, c.restored);
        EXPECT_EQ(logged("Fail to restore lightset links for light areas"), !c.restored);
        if (c.restored) {
            EXPECT_EQ(into->lightSet(3), "default");
            EXPECT_EQ(into->lightSet(0), "harbour_default");
            // The restored slots hold the library's light sets again.
            EXPECT_EQ(into->lightSets().defaultLightSet(3), c.library->request("default", true));
        }
    }
}

TEST_F(SceneSaveTest, AnAlteredRecordIsRefused)
{
    // The record of the set-up scene: flags, four slot names "harbour_default",
    // the area count, physics link, reserved word, pose (48 bytes), current
    // camera, main character, camera count, ...
    const std::string record = recordOf(*scene);
    constexpr size_t FIRST_SLOT = 4;
    constexpr size_t AREA_COUNT = FIRST_SLOT + 4 * (2 + 15);
    constexpr size_t CURRENT_CAMERA = AREA_COUNT + 4 + 4 + 4 + 48;
    constexpr size_t CAMERA_COUNT = CURRENT_CAMERA + 4 + 4;
    const auto altered = [&record](size_t at, int32_t value) {
        std::string bytes = record;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const auto renamed = [&record](size_t at, const char* name) {
        std::string bytes = record;
        bytes.replace(at + 2, std::strlen(name), name);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a slot name of 200 characters", [&record] {
             std::string bytes = record;
             bytes[FIRST_SLOT] = static_cast<char>(200);
             return bytes;
         }(), nullptr},
        {"a light set nobody knows", renamed(FIRST_SLOT, "_unknown"), "Fail to restore lightset links for light areas"},
        {"a negative area count", altered(AREA_COUNT, -1), nullptr},
        {"more areas than bytes", altered(AREA_COUNT, 1 << 24), nullptr},
        {"a current camera past the cameras", altered(CURRENT_CAMERA, 1),
            "Can't read scene [copy]: current camera 1 of 1 cameras"},
        {"a current camera below none", altered(CURRENT_CAMERA, -2),
            "Can't read scene [copy]: current camera -2 of 1 cameras"},
        {"a negative camera count", altered(CAMERA_COUNT, -1), nullptr},
        {"more cameras than bytes", altered(CAMERA_COUNT, 1 << 20), nullptr},
        {"the record cut short", record.substr(0, record.size() / 2), nullptr},
        {"the record's last byte missing", record.substr(0, record.size() - 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        EXPECT_LT(readRecord(c.bytes), 0);
        EXPECT_GT(log->errorCount(), 0);
        if (c.message) {
            EXPECT_TRUE(logged(c.message)) << log->lastText();
        }
    }
    // The record as written is read in full.
    EXPECT_EQ(readRecord(record), static_cast<int32_t>(record.size()));
}

TEST_F(SceneSaveTest, ARefusedRecordLeavesTheSceneAsItWas)
{
    // The saved scene: a timer "horn", a caster and a receiver.
    ASSERT_NE(scene->timers().create("horn", 3.0, nullptr, false), nullptr);
    ASSERT_TRUE(scene->shadows()->addCaster(GameObjectLink(7)));
    ASSERT_TRUE(scene->shadows()->addReceiver(GameObjectLink(8)));
    const std::string record = recordOf(*scene);
    // Where the current camera lies, as in the altered records above.
    constexpr size_t CURRENT_CAMERA = 4 + 4 * (2 + 15) + 4 + 4 + 4 + 48;
    std::string pastTheCameras = record;
    const int32_t missingCamera = 1;
    std::memcpy(pastTheCameras.data() + CURRENT_CAMERA, &missingCamera, 4);
    // The scene read into: its own timer "bell" and caster.
    Scene* into = loaded.scene(loaded.createScene("copy"));
    ASSERT_NE(into, nullptr);
    addBell(*into);
    ASSERT_TRUE(into->shadows()->addCaster(GameObjectLink(3)));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Both are refused after the shadows and timers were read.
        {"a current camera past the cameras", pastTheCameras},
        {"the record's last byte missing", record.substr(0, record.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream in = test::memoryStreamOf(c.bytes);
        EXPECT_LT(into->read(in), 0);
        EXPECT_NE(into->timers().find("bell"), nullptr);
        EXPECT_EQ(into->timers().find("horn"), nullptr);
        ASSERT_EQ(into->shadows()->casters().size(), 1u);
        EXPECT_EQ(into->shadows()->casters()[0].link, GameObjectLink(3));
        EXPECT_TRUE(into->shadows()->receivers().empty());
        EXPECT_FALSE(into->rainVisible());
        EXPECT_EQ(into->lightSet(0), "");
    }
    // The record as saved replaces them all.
    MemoryStream in = test::memoryStreamOf(record);
    EXPECT_EQ(into->read(in), static_cast<int32_t>(record.size()));
    EXPECT_EQ(into->timers().find("bell"), nullptr);
    EXPECT_NE(into->timers().find("horn"), nullptr);
    ASSERT_EQ(into->shadows()->casters().size(), 1u);
    EXPECT_EQ(into->shadows()->casters()[0].link, GameObjectLink(7));
    EXPECT_EQ(into->shadows()->receivers(), std::vector<GameObjectLink>{GameObjectLink(8)});
    EXPECT_EQ(into->lightSet(0), "harbour_default");
    into->timers().removeAll();
}

TEST_F(SceneSaveTest, ASavedGameWithABrokenSceneRecordIsNotLoaded)
{
    MemoryStream out;
    ASSERT_GT(objects.write(out), 0);
    const std::string block = test::contentsOf(out);
    // The block's header (no free slot, the slot count), then the scene's
    // object header (kind, scene index, link, subtype, "harbour" with its
    // length), then its record: the flags and the first slot name's length.
    constexpr size_t FIRST_SLOT = 4 + 4 + 4 * 4 + 1 + 7 + 4;
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a slot name of 200 characters", FIRST_SLOT, std::string("\xC8\x00", 2), nullptr},
        {"a light set nobody knows", FIRST_SLOT + 2, "_unknown", "Fail to restore lightset links for light areas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        std::string bytes = block;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        ObjectRepository broken;
        MemoryStream in = test::memoryStreamOf(bytes);
        test::SavedSceneFactory factory(broken);
        EXPECT_LT(broken.read(in, factory), 0);
        EXPECT_GT(log->errorCount(), 0);
        if (c.message) {
            EXPECT_TRUE(logged(c.message)) << log->lastText();
        }
        for (int32_t link = 1; link <= broken.slotCount(); ++link)
            if (Scene* made = broken.scene(link))
                (void)made->release();
        broken.releaseAll();
    }
}

} // namespace
} // namespace kv
