// A game saved while a figure walks: its script gives the figure the walk,
// which runs on the game's own frames (its root motion carrying the figure),
// the save is taken between two frames, the walk is then stopped, and the restore gives the figure back
// the very channel records it was saved with: the instances, their phases,
// envelopes and root records byte for byte.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "app/ThisMainLoop.h"
#include "app/WalkingFigureData.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/stream/MemoryStream.h"
#include "model/Model.h"
#include "model/anim/AnimationChannel.h"
#include "model/anim/AnimationInstance.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

constexpr const char* WALKING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function enter() log("load " .. tostring(game:load("harbour"))) end
function walk() world:object("walker"):sequence("[walk x100]") end
function save_walk() log("save " .. tostring(game:save("walk"))) end
function restore_walk() log("restore " .. tostring(game:restore("walk"))) end
)";

// The player's record with each instance's mark of how it came to be (read
// from a save) set aside: the walk itself, not its history.
std::string animationRecord(Model& model)
{
    constexpr uint32_t MARKS = AnimationInstance::FLAG_RESTORED;
    std::vector<uint32_t> kept;
    for (AnimationChannel& channel : model.animation.channels) {
        for (int32_t i = 0; i < channel.count(); ++i) {
            kept.push_back(channel.instance(i)->flags);
            channel.instance(i)->flags &= ~MARKS;
        }
    }
    MemoryStream bytes;
    const bool written = model.animation.write(bytes) >= 0;
    size_t k = 0;
    for (AnimationChannel& channel : model.animation.channels)
        for (int32_t i = 0; i < channel.count(); ++i)
            channel.instance(i)->flags = kept[k++];
    if (!written)
        return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.size()));
}

double walkPhase(const Model& model)
{
    const AnimationChannel& body = model.animation.channels[0];
    return body.count() > 0 ? body.instance(0)->timing.phase : -1.0;
}

struct WalkingGame : ::testing::Test {
    test::GameCoreFixture game;
    Scene* scene = nullptr;

    void SetUp() override
    {
        test::writeWalkingFigureData(game.folder, "scene harbour\nmodel walker figure 0 0 0\nsprite screen screen 0 0 0\n");
        ASSERT_FALSE(HasFatalFailure());
        game.folder.script("main.lua", WALKING_GAME);
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n");
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        ASSERT_NE(scene, nullptr);
    }

    std::string lastLines() const
    {
        const std::vector<std::string> lines = game.logTexts();
        std::string text;
        for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    Model* walker() const { return game.core->commands().currentScene()->findModel("walker"); }

    void dispatch(const char* event) const
    {
        game.core->scriptEngine().queueEvent(ScriptEvent(event));
        game.core->scriptEngine().dispatchEvents();
    }
};

TEST_F(WalkingGame, ASaveDuringTheWalkRestoresTheSameChannelRecords)
{
    Model* model = walker();
    ASSERT_NE(model, nullptr);
    dispatch("walk");
    ASSERT_EQ(model->animation.channels[0].count(), 1) << lastLines();

    // The game's frames carry the walk on until its phase has moved and its
    // root motion has carried the figure off its place.
    const PoseMatrix start = model->ownPose();
    const double startPhase = walkPhase(*model);
    int frames = 0;
    while (frames < 2000 && (walkPhase(*walker()) == startPhase || walker()->ownPose().origin == start.origin)) {
        game.core->mainLoop().pumpOnce();
        ++frames;
    }
    model = walker();
    ASSERT_NE(walkPhase(*model), startPhase) << "the walk never advanced in " << frames << " frames";
    EXPECT_FALSE(model->ownPose().origin == start.origin) << "the root motion did not move the figure";

    const std::string saved = animationRecord(*model);
    ASSERT_FALSE(saved.empty());
    const double savedPhase = walkPhase(*model);
    dispatch("save_walk");
    ASSERT_TRUE(game.logged("log():save true"));
    EXPECT_EQ(animationRecord(*walker()), saved) << "taking the save changed the walk";

    // The walk stops; the restore must bring it back as it was.
    walker()->animation.channels[0].clear();
    ASSERT_NE(animationRecord(*walker()), saved);
    dispatch("restore_walk");
    ASSERT_TRUE(game.logged("log():restore true"));
    Model* restored = walker();
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->animation.channels[0].count(), 1);
    EXPECT_EQ(walkPhase(*restored), savedPhase);
    EXPECT_EQ(animationRecord(*restored), saved);
}

} // namespace
} // namespace kv
