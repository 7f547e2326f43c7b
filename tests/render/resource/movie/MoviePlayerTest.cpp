// Movies written by the movie writer, played into textures on the null
// device frame by frame: colours in order, one frame per due time, a
// "_loop" movie starting again, a file without video refused once, and the
// companion sound's life, also when the device goes.
#include "core/log/Logger.h"
#include "kvmovie/MovieWriter.h"
#include "kvsound/SoundWriter.h"
#include "render/resource/movie/MovieInstance.h"
#include "render/resource/movie/MoviePlayer.h"
#include "render/resource/movie/MovieSoundHost.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <array>
#include <cstdlib>

namespace kv::test {
namespace {

// Plays short encoded clips through a MoviePlayer into textures on the null device, and checks the
// shown colour, the movie's flags, the log and the calls made to the sound host. The host used
// here writes each call down as text, so a test can compare the whole sequence, order included,
// with one list. A test usually adds its file, calls start() to open the textures and join them to
// the player, attaches a reference, which makes the movie instance, and then steps time with
// playAll(). The middle pixel of the texture tells which frame is showing.
class RecordingSounds final : public MovieSoundHost {
public:
    uint64_t createCompanion(const std::string& movie) override
    {
        calls.push_back("create " + movie);
        // The same id for each companion, and not 0, which is what a movie without a companion
        // reports.
        return 7;
    }
    void startCompanion(uint64_t id, double fade) override
    {
        // std::to_string gives "1.000000" for a fade of 1; the first three characters leave "1.0".
        calls.push_back("start " + std::to_string(id) + " " + std::to_string(fade).substr(0, 3));
    }
    void releaseCompanion(uint64_t id, double fade) override
    {
        calls.push_back("release " + std::to_string(id) + " " + std::to_string(fade).substr(0, 3));
    }
    void deleteCompanion(uint64_t id) override { calls.push_back("delete " + std::to_string(id)); }

    std::vector<std::string> calls;
};

// All three clocks get the same step, so the tests don't depend on which one a movie follows.
CurrentTime worldFrame(double delta)
{
    CurrentTime time;
    time.world.delta = delta;
    time.game.delta = delta;
    time.real.delta = delta;
    return time;
}

class MoviePlayerTest : public TextureManagerFixture {
protected:
    void addMovie(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        game.loose("textures/" + name + ".ogv", std::string(bytes.begin(), bytes.end()));
    }

    // Must run before a movie is attached, since it makes the player and hands it to the textures.
    // The player and the textures are given plain pointers here, so the fixture keeps the objects
    // alive.
    void start()
    {
        ASSERT_TRUE(open());
        player = std::make_unique<MoviePlayer>(*game.db);
        player->setSoundHost(&sounds);
        textures->setMoviePlayer(player.get());
    }

    void TearDown() override
    {
        // The order matters: the reference is given back while its textures still exist, and the
        // textures go before the player they were given a pointer to.
        reference.release(true);
        textures.reset();
        player.reset();
    }

    // The pixel at the middle of the movie texture's level 0, as B, G, R, A.
    std::array<int, 4> middlePixel()
    {
        // No byte is negative, so -1 for a missing texture and -2 for a failed lock can't be taken
        // for a real pixel.
        DXTextureHandler* handler = reference.currentHandler();
        platform::GfxTexture* texture = handler ? handler->texture2D() : nullptr;
        if (!texture)
            return {-1, -1, -1, -1};
        platform::GfxLockedRect locked;
        if (texture->lockRect(0, &locked, nullptr, 0) != platform::GFX_OK)
            return {-2, -2, -2, -2};
        // For a 32 x 16 movie this is row 8, column 16: 8 * pitch + 64 bytes from the start.
        const uint8_t* p = locked.bits + static_cast<size_t>(handler->height() / 2) * static_cast<size_t>(locked.pitch) +
                           static_cast<size_t>(handler->width() / 2) * 4;
        // Copied before the unlock, as the locked bits may not be read after it.
        const std::array<int, 4> pixel{p[0], p[1], p[2], p[3]};
        (void)texture->unlockRect(0);
        return pixel;
    }

    static std::array<int, 4> bgraOf(YuvColour colour)
    {
        std::array<uint8_t, 4> pixel{};
        // The expected colour is converted as a picture of one pixel, so the tests need no BGRA
        // values written by hand.
        const YuvPlanes planes{&colour.y, &colour.u, &colour.v, 1, 1, 1, 1, 1, 1};
        yuvToBgra(planes, pixel.data(), 1, 1);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // Theora is lossy, so each channel may be off by up to 3: 200 and 203 are near, 200 and 204
    // are not.
    static bool near(const std::array<int, 4>& a, const std::array<int, 4>& b)
    {
        for (size_t i = 0; i < 4; ++i) {
            if (std::abs(a[i] - b[i]) > 3)
                return false;
        }
        return true;
    }

    // Compares the whole text, so a count of 1 also shows that a message isn't repeated in later
    // frames.
    int countLogged(const std::string& text)
    {
        int count = 0;
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            count += game.log->record(i).text == text ? 1 : 0;
        return count;
    }

    // Declared before the player, which holds a pointer to it, and so destroyed after it.
    RecordingSounds sounds;
    std::unique_ptr<MoviePlayer> player;
    TextureRef reference;
};

TEST_F(MoviePlayerTest, TheColoursPlayInOrderOneFramePerDueTimeThenTheLastOneStays)
{
    const std::vector<YuvColour>& colours = fixtureColours();
    addMovie("flat", encodeTheora(flatClip(32, 16, colours, 5)));
    start();
    ASSERT_TRUE(attach(reference, "flat"));
    ASSERT_EQ(player->instanceCount(), 1u);
    MovieInstance& movie = *player->instance(0);
    // A movie texture asks for a looping movie; one that was not asked to
    // loop ends.
    ASSERT_TRUE(movie.hasFlag(MOVIE_LOOP | MOVIE_PLAYING));
    movie.clearFlags(MOVIE_LOOP);

    // The first frame shows in the frame that starts the movie.
    player->playAll(worldFrame(0.1));
    EXPECT_TRUE(near(middlePixel(), bgraOf(colours[0])));
    // Half a frame later nothing changes; the engine frame after shows the next one.
    player->playAll(worldFrame(0.05));
    // From here each step ends half a frame past a due time, so rounding in the summed steps can't
    // bring a frame early or late.
    EXPECT_TRUE(near(middlePixel(), bgraOf(colours[0])));
    for (size_t i = 1; i < colours.size(); ++i) {
        player->playAll(worldFrame(0.1));
        EXPECT_TRUE(near(middlePixel(), bgraOf(colours[i]))) << "frame " << i;
        // The number is one ahead of the index: it is 2 while colours[1] shows.
        EXPECT_EQ(movie.frameNumber(), static_cast<int32_t>(i + 1));
    }
    // At its end it stops, deallocated, and the texture keeps the last frame.
    for (int i = 0; i < 3; ++i)
        player->playAll(worldFrame(0.1));
    EXPECT_FALSE(movie.hasFlag(MOVIE_PLAYING));
    EXPECT_FALSE(movie.hasFlag(MOVIE_ALLOCATED));
    EXPECT_TRUE(near(middlePixel(), bgraOf(colours.back())));
    // Comparing the whole list also proves that the steps after the end release the companion no
    // second time.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create flat", "start 7 1.0", "release 7 1.0"}));
    EXPECT_EQ(countLogged("Theora: isPaused = true"), 1);
}

TEST_F(MoviePlayerTest, WhenTheDeviceGoesTheCompanionFadesOutAndTheMovieStartsAgainWithANewOne)
{
    addMovie("bay_loop", encodeTheora(flatClip(32, 16, fixtureColours(), 5)));
    start();
    ASSERT_TRUE(attach(reference, "bay_loop"));
    player->playAll(worldFrame(0.1));
    // The instance stays in the player's list and only loses its allocation and companion, so the
    // next playAll() can set both up again.
    player->deallocateAll();
    MovieInstance& movie = *player->instance(0);
    EXPECT_FALSE(movie.hasFlag(MOVIE_ALLOCATED));
    EXPECT_EQ(movie.companion(), 0u);
    player->playAll(worldFrame(0.1));
    EXPECT_TRUE(movie.hasFlag(MOVIE_ALLOCATED | MOVIE_PLAYING));
    // The second "create" is what shows a new companion, as the id is 7 both times.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create bay_loop", "start 7 1.0", "release 7 1.0",
                                                      "create bay_loop", "start 7 1.0"}));
}

TEST_F(MoviePlayerTest, ALoopMovieStartsAgainFromItsFirstFrame)
{
    const std::vector<YuvColour>& colours = fixtureColours();
    addMovie("sea_loop", encodeTheora(flatClip(32, 16, colours, 5)));
    start();
    ASSERT_TRUE(attach(reference, "sea_loop"));
    std::vector<std::array<int, 4>> shown;
    // Steps 0 to 4 show the first pass, step 5 rewinds, and steps 6 to 10 show the second pass,
    // hence the i + 6 below. Steps 5 and 11 are not compared.
    for (int i = 0; i < 12; ++i) {
        player->playAll(worldFrame(0.1));
        shown.push_back(middlePixel());
    }
    EXPECT_TRUE(player->instance(0)->hasFlag(MOVIE_PLAYING));
    EXPECT_EQ(countLogged("Theora: Start loop video."), 1);
    // Five colours, one engine frame that finds the end and rewinds, then
    // the colours again from the first.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(near(shown[i], bgraOf(colours[i]))) << "first pass, frame " << i;
        EXPECT_TRUE(near(shown[i + 6], bgraOf(colours[i]))) << "second pass, frame " << i;
    }
}

TEST_F(MoviePlayerTest, AFileWithoutVideoIsRefusedOnceAndHasNoCompanion)
{
    // A file with sound only, stored under the movie extension, so it is found but has no video
    // stream to open.
    addMovie("mute", encodeVorbis(sineTone(8000, 1, 0.2, 440.0, 0.5)));
    start();
    ASSERT_TRUE(attach(reference, "mute"));
    player->playAll(worldFrame(0.1));
    // The second step shows that the refused file isn't tried again: each message below is still
    // counted once.
    player->playAll(worldFrame(0.1));
    EXPECT_EQ(countLogged("eof searched, terminate..."), 1);
    EXPECT_EQ(countLogged("Can't open Theora file [mute]"), 1);
    EXPECT_EQ(countLogged("Movie [mute] is not allocated. Can't play it now"), 1);
    // The companion is created before the file is refused, so it has to be deleted; it was never
    // started, and no fade is asked for.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create mute", "delete 7"}));
    EXPECT_EQ(reference.currentHandler()->texture2D(), nullptr);
}

TEST_F(MoviePlayerTest, AMovieWithoutItsFileHasNoPlayer)
{
    start();
    addMovie("unused", {});
    // The handler is found although "intro" has no file; it is the player that refuses, with a
    // null instance and a log record.
    DXTextureHandler* handler = textures->find("intro", 0);
    ASSERT_TRUE(handler);
    EXPECT_EQ(player->pushInstance(*handler, MoviePlayer::PUSH_PLAYING), nullptr);
    EXPECT_EQ(countLogged("Fail while create movie [intro]: Resource file [intro.ogv] not found"), 1);
}

} // namespace
} // namespace kv::test
