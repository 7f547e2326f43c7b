// The ambience of a 2D screen: in the 2D camera mode each shown element of a
// shown sprite has the sounds of "sounds.ambient.sprite.ambient_<scene>.
// <sprite>.<element>"; a single one-off starts only while the element is
// fresh (just shown), and the element is no longer fresh once its sounds
// were looked up. A sprite's sounds go when it is hidden.
#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDeviceFixture.h"
#include "scene/SceneSoundHost.h"
#include "scene/Sprite.h"
#include "scene/StandInSounds.h"
#include "scene/sprite/SpriteElementState.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::StandInSound;
using test::StandInSoundHost;

// The test screen's elements: "background" shows from the start, "route"
// does not.
constexpr int32_t SCREEN_BACKGROUND = 0;
constexpr int32_t SCREEN_ROUTE = 1;

class SceneSpriteAmbienceTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        host.soundHost = &sounds;
        host.cameraMode = Scene::CAMERA_MODE_2D;
        objects.setRenderer(&render);
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("s1"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        chart = scene->createSprite("screen", "chart", PoseMatrix::identity());
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->elementCount(), 2);
        ASSERT_TRUE(chart->setVisible(true));
    }
    void TearDown() override { (void)scene->release(); }

    void setText(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(host.globalRoot.create(path));
        host.globalRoot.get(path)->setText(text);
    }
    std::vector<std::string> sources()
    {
        std::vector<std::string> out;
        for (int32_t channel = 0; channel < 5; ++channel)
            for (int32_t i = 0; i < scene->soundCount(channel); ++i)
                if (GameObject* found = scene->sound(channel, i))
                    out.push_back(found->GameObject::name());
        std::sort(out.begin(), out.end());
        return out;
    }
    StandInSound& soundOf(const std::string& entry)
    {
        const int32_t position = scene->findSound(2, ("auto#amb@snd=" + entry).c_str());
        EXPECT_GE(position, 0) << entry;
        return StandInSoundHost::of(*scene->sound(2, position));
    }

    ScopedLogger log;
    StandInSoundHost sounds;
    test::FakeSceneHost host;
    test::SceneResources lights{{"s1"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Sprite* chart = nullptr;
};

TEST_F(SceneSpriteAmbienceTest, EachShownElementHasItsOwnSoundsAndAOneOffOnlyWhileFresh)
{
    setText("sounds.ambient.sprite.ambient_s1.chart.background", "#gull");
    setText("sounds.ambient.sprite.ambient_s1.chart.route", "wind");
    SpriteElementState& background = chart->element(SCREEN_BACKGROUND);
    background.flags |= SpriteElementState::FLAG_AMBIENCE;

    scene->updateAmbientSounds();
    EXPECT_EQ(scene->ambientAreaName(), "") << "a 2D screen has no sound area";
    EXPECT_EQ(sources(), std::vector<std::string>{"gull"});
    EXPECT_FALSE(background.ambience()) << "its sounds were looked up";

    // The one-off played and went: while the element is not fresh it is
    // not started again.
    ASSERT_TRUE(scene->deleteSound(2, "auto#amb@snd=gull"));
    scene->updateAmbientSounds();
    EXPECT_TRUE(sources().empty());

    // The route shown: its loop joins.
    ASSERT_TRUE(chart->elementShow("route"));
    scene->updateAmbientSounds();
    EXPECT_EQ(sources(), std::vector<std::string>{"wind"});
    EXPECT_FALSE(chart->element(SCREEN_ROUTE).ambience());
}

TEST_F(SceneSpriteAmbienceTest, HidingTheSpriteOrLeavingTheScreenFadesItsSounds)
{
    setText("sounds.ambient.sprite.ambient_s1.chart.background", "surf");
    scene->updateAmbientSounds();
    StandInSound& surf = soundOf("surf");
    EXPECT_TRUE(surf.fadeOuts.empty());

    ASSERT_TRUE(chart->setVisible(false));
    scene->updateAmbientSounds();
    EXPECT_EQ(surf.fadeOuts, std::vector<double>{1.0});
    EXPECT_NE(surf.flags & SceneSoundHost::SOUND_RELEASE_WHEN_STOPPED, 0u);
}

} // namespace
} // namespace kv
