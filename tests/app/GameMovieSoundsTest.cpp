// The movies' companion sounds on the null output, driven by the sound
// core's frame with hand-made times: a companion that is let go when its
// movie stops fades out over the fade time, then deletes itself.
#include "app/GameMovieSounds.h"

#include "core/time/CurrentTime.h"
#include "sound/Sound.h"
#include "sound/SoundFixture.h"

namespace kv::test {
namespace {

class GameMovieSoundsTest : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("ambient", "harbour_loop", sineTone(44'100, 1, 5.0, 330.0, 0.5));
        addSound("ambient", "beacon", sineTone(44'100, 1, 3.0, 330.0, 0.5));
        openGame();
        startSound();
        movies_ = std::make_unique<GameMovieSounds>(*sound_, *game_.db);
    }

    void TearDown() override
    {
        movies_.reset();
        EXPECT_TRUE(sound_->release());
    }

    // Runs the sound core's frames of 0.05 s for `seconds`.
    void run(double seconds)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME)
            ASSERT_TRUE(sound_->update(frameOf(FRAME), false));
    }

    static constexpr double FRAME = 0.05;
    std::unique_ptr<GameMovieSounds> movies_;
};

TEST_F(GameMovieSoundsTest, ACompanionLetGoFadesOutOverTheFadeTimeThenDeletesItself)
{
    struct Case {
        const char* movie;
        const char* what;
    };
    // The second ends its own envelope 1.7 s after the stop, which is
    // later than the fade-out would end.
    const Case cases[] = {
        {"harbour_loop", "early in a long companion"},
        {"beacon", "a companion with under two seconds left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t id = movies_->createCompanion(c.movie);
        ASSERT_NE(id, 0u);
        movies_->startCompanion(id, 1.0);
        run(1.5);
        ASSERT_TRUE(Sound::byId(id));
        EXPECT_FLOAT_EQ(Sound::byId(id)->volume(), 100.0f);
        const double full = rootMeanSquare(pull(0.02));
        EXPECT_GT(full, 5000.0);

        movies_->releaseCompanion(id, 1.0);
        std::vector<float> volumes;
        double halfway = -1.0;
        for (int frame = 1; frame * FRAME <= 1.5 + 1e-9 && Sound::byId(id); ++frame) {
            ASSERT_TRUE(sound_->update(frameOf(FRAME), false));
            const Sound* companion = Sound::byId(id);
            if (!companion)
                break;
            volumes.push_back(companion->hasFlag(SOUND_PLAYING) ? companion->volume() : 0.0f);
            const double level = rootMeanSquare(pull(0.02));
            if (frame == 10)
                halfway = level;
        }
        EXPECT_EQ(Sound::byId(id), nullptr) << "it deleted itself once silent";
        // About a second of frames, falling all the way.
        EXPECT_GE(volumes.size(), 18u);
        EXPECT_LE(volumes.size(), 23u);
        for (size_t i = 1; i < volumes.size(); ++i)
            EXPECT_LE(volumes[i], volumes[i - 1]) << "frame " << i;
        ASSERT_GE(volumes.size(), 10u);
        EXPECT_NEAR(volumes[9], 50.0f, 6.0f) << "halfway through the fade";
        EXPECT_GT(halfway, full / 20.0);
        EXPECT_LT(halfway, full / 2.0);
    }
}

} // namespace
} // namespace kv::test
