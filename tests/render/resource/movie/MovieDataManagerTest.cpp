// Movies written by the movie writer, played into textures on the null
// device frame by frame: colours in order, one frame per due time, a
// "_loop" movie starting again, a file without video or with frames larger
// than the device takes refused once, the companion sound's life, and the
// movie resource entries the instances hold references in.
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceKinds.h"
#include "kvmovie/MovieWriter.h"
#include "kvsound/SoundWriter.h"
#include "render/resource/movie/MovieInstance.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/resource/movie/MovieSoundHost.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <array>
#include <cstdlib>

namespace kv::test {
namespace {

class RecordingSounds final : public MovieSoundHost {
public:
    uint64_t createCompanion(const std::string& movie) override
    {
        calls.push_back("create " + movie);
        return 7;
    }
    void startCompanion(uint64_t id, double fade) override
    {
        calls.push_back("start " + std::to_string(id) + " " + std::to_string(fade).substr(0, 3));
    }
    void releaseCompanion(uint64_t id, double fade) override
    {
        calls.push_back("release " + std::to_string(id) + " " + std::to_string(fade).substr(0, 3));
    }
    void deleteCompanion(uint64_t id) override { calls.push_back("delete " + std::to_string(id)); }

    std::vector<std::string> calls;
};

CurrentTime worldFrame(double delta)
{
    CurrentTime time;
    time.world.delta = delta;
    time.game.delta = delta;
    time.real.delta = delta;
    return time;
}

class MovieDataManagerTest : public TextureManagerFixture {
protected:
    void addMovie(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        game.loose("textures/" + name + ".ogv", std::string(bytes.begin(), bytes.end()));
    }

    void start()
    {
        ASSERT_TRUE(open());
        player = std::make_unique<MovieDataManager>(*context);
        player->setSoundHost(&sounds);
        textures->setMovies(player.get());
    }

    void TearDown() override
    {
        reference.release(true);
        textures.reset();
        player.reset();
    }

    // The pixel at the middle of the movie texture's level 0, as B, G, R, A.
    std::array<int, 4> middlePixel()
    {
        DXTextureHandler* handler = reference.currentHandler();
        platform::GfxTexture* texture = handler ? handler->texture2D() : nullptr;
        if (!texture)
            return {-1, -1, -1, -1};
        platform::GfxLockedRect locked;
        if (texture->lockRect(0, &locked, nullptr, 0) != platform::GFX_OK)
            return {-2, -2, -2, -2};
        const uint8_t* p = locked.bits + static_cast<size_t>(handler->height() / 2) * static_cast<size_t>(locked.pitch) +
                           static_cast<size_t>(handler->width() / 2) * 4;
        const std::array<int, 4> pixel{p[0], p[1], p[2], p[3]};
        (void)texture->unlockRect(0);
        return pixel;
    }

    static std::array<int, 4> bgraOf(YuvColour colour)
    {
        std::array<uint8_t, 4> pixel{};
        const YuvPlanes planes{&colour.y, &colour.u, &colour.v, 1, 1, 1, 1, 1, 1};
        yuvToBgra(planes, pixel.data(), 1, 1);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    static bool near(const std::array<int, 4>& a, const std::array<int, 4>& b)
    {
        for (size_t i = 0; i < 4; ++i) {
            if (std::abs(a[i] - b[i]) > 3)
                return false;
        }
        return true;
    }

    int countLogged(const std::string& text)
    {
        int count = 0;
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            count += game.log->record(i).text == text ? 1 : 0;
        return count;
    }

    // The kind of the first record with that text, or -1.
    int32_t kindLogged(const std::string& text)
    {
        for (int32_t i = 0; i < game.log->recordCount(); ++i) {
            if (game.log->record(i).text == text)
                return game.log->record(i).kind;
        }
        return -1;
    }

    // The movie texture of that name, made but not loaded: an instance
    // pushed for it here is the test's own.
    DXTextureHandler& movieTexture(const std::string& name)
    {
        DXTextureHandler* handler = textures->find(name, 0);
        EXPECT_TRUE(handler);
        return *handler;
    }

    RecordingSounds sounds;
    std::unique_ptr<MovieDataManager> player;
    TextureRef reference;
};

TEST_F(MovieDataManagerTest, TheColoursPlayInOrderOneFramePerDueTimeThenTheLastOneStays)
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
    EXPECT_TRUE(near(middlePixel(), bgraOf(colours[0])));
    for (size_t i = 1; i < colours.size(); ++i) {
        player->playAll(worldFrame(0.1));
        EXPECT_TRUE(near(middlePixel(), bgraOf(colours[i]))) << "frame " << i;
        EXPECT_EQ(movie.frameNumber(), static_cast<int32_t>(i + 1));
    }
    // At its end it stops, deallocated, and the texture keeps the last frame.
    for (int i = 0; i < 3; ++i)
        player->playAll(worldFrame(0.1));
    EXPECT_FALSE(movie.hasFlag(MOVIE_PLAYING));
    EXPECT_FALSE(movie.hasFlag(MOVIE_ALLOCATED));
    EXPECT_TRUE(near(middlePixel(), bgraOf(colours.back())));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create flat", "start 7 1.0", "release 7 1.0"}));
    EXPECT_EQ(countLogged("Theora: isPaused = true"), 1);
}

TEST_F(MovieDataManagerTest, WhenTheDeviceGoesTheCompanionFadesOutAndTheMovieStartsAgainWithANewOne)
{
    addMovie("bay_loop", encodeTheora(flatClip(32, 16, fixtureColours(), 5)));
    start();
    ASSERT_TRUE(attach(reference, "bay_loop"));
    player->playAll(worldFrame(0.1));
    player->deallocateAll();
    MovieInstance& movie = *player->instance(0);
    EXPECT_FALSE(movie.hasFlag(MOVIE_ALLOCATED));
    EXPECT_EQ(movie.companion(), 0u);
    player->playAll(worldFrame(0.1));
    EXPECT_TRUE(movie.hasFlag(MOVIE_ALLOCATED | MOVIE_PLAYING));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create bay_loop", "start 7 1.0", "release 7 1.0",
                                                      "create bay_loop", "start 7 1.0"}));
}

TEST_F(MovieDataManagerTest, ALoopMovieStartsAgainFromItsFirstFrame)
{
    const std::vector<YuvColour>& colours = fixtureColours();
    addMovie("sea_loop", encodeTheora(flatClip(32, 16, colours, 5)));
    start();
    ASSERT_TRUE(attach(reference, "sea_loop"));
    std::vector<std::array<int, 4>> shown;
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

TEST_F(MovieDataManagerTest, AFileWithoutVideoIsRefusedOnceAndHasNoCompanion)
{
    addMovie("mute", encodeVorbis(sineTone(8000, 1, 0.2, 440.0, 0.5)));
    start();
    ASSERT_TRUE(attach(reference, "mute"));
    player->playAll(worldFrame(0.1));
    player->playAll(worldFrame(0.1));
    EXPECT_EQ(countLogged("eof searched, terminate..."), 1);
    EXPECT_EQ(countLogged("Can't open Theora file [mute]"), 1);
    EXPECT_EQ(countLogged("Movie [mute] is not allocated. Can't play it now"), 1);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create mute", "delete 7"}));
    EXPECT_EQ(reference.currentHandler()->texture2D(), nullptr);
}

// Frames larger than the device's largest texture are refused by the
// headers, before the movie is allocated or its companion kept.
TEST_F(MovieDataManagerTest, FramesLargerThanTheDevicesLargestTextureAreRefused)
{
    platform::NullAdapter& adapter = system.adapters()[0];
    adapter.halCaps.maxTextureWidth = 16;
    adapter.halCaps.maxTextureHeight = 16;
    platform::GfxPresentParameters parameters;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 16;
    ASSERT_EQ(system.createDevice(0, platform::GFX_DEVICE_HAL, 0, parameters, &device), platform::GFX_OK);
    addMovie("wide", encodeTheora(flatClip(32, 16, fixtureColours(), 2)));
    start();
    ASSERT_TRUE(attach(reference, "wide"));
    player->playAll(worldFrame(0.1));
    EXPECT_EQ(countLogged("Theora: frames of [32 x 16] are larger than the largest texture the device takes "
                          "[16 x 16]"),
              1);
    EXPECT_EQ(countLogged("Can't open Theora file [wide]"), 1);
    EXPECT_FALSE(player->instance(0)->hasFlag(MOVIE_ALLOCATED));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create wide", "delete 7"}));
    EXPECT_EQ(reference.currentHandler()->texture2D(), nullptr);
}

TEST_F(MovieDataManagerTest, AMovieWithoutItsFileHasNoPlayer)
{
    start();
    addMovie("unused", {});
    DXTextureHandler* handler = textures->find("intro", 0);
    ASSERT_TRUE(handler);
    EXPECT_EQ(player->pushInstance(*handler, MovieDataManager::PUSH_PLAYING), nullptr);
    EXPECT_EQ(countLogged("Fail while create movie source [intro]: Resource file [intro.ogv] not found"), 1);
    EXPECT_EQ(player->instanceCount(), 0u);
}

TEST_F(MovieDataManagerTest, InstancesHoldReferencesInTheirMoviesEntriesAllocatedWhenTheyRegister)
{
    addMovie("flat", encodeTheora(flatClip(32, 16, fixtureColours(), 2)));
    addMovie("sea", encodeTheora(flatClip(32, 16, fixtureColours(), 2)));
    start();
    EXPECT_EQ(&player->type(), &resourceType(RESOURCE_MOVIE));
    ASSERT_TRUE(attach(reference, "flat"));
    ASSERT_EQ(player->instanceCount(), 1u);
    MovieInstance& movie = *player->instance(0);
    ResourceEntry* entry = player->find("flat");
    ASSERT_TRUE(entry);
    EXPECT_EQ(&movie.entry(), entry);
    EXPECT_TRUE(movie.hasFlag(MOVIE_REGISTERED));
    ASSERT_EQ(entry->owners().count(), 1);
    EXPECT_EQ(entry->owners()[0], &movie);
    // Registration loaded and allocated the entry; the stream opens when
    // the movie plays.
    EXPECT_TRUE(entry->slot().has(SLOT_HEADER) && entry->slot().has(SLOT_ALLOCATED));
    ASSERT_TRUE(MovieDataManager::dataOf(*entry));
    EXPECT_FALSE(MovieDataManager::dataOf(*entry)->streamOpen());
    player->playAll(worldFrame(0.1));
    EXPECT_EQ(movie.data(), MovieDataManager::dataOf(*entry));
    EXPECT_TRUE(movie.data()->streamOpen());

    // Without allocation on registration the entry is allocated when the
    // movie first plays.
    player->setAllocateOnRegistration(false);
    TextureRef second;
    ASSERT_TRUE(attach(second, "sea"));
    ResourceEntry* sea = player->find("sea");
    ASSERT_TRUE(sea);
    EXPECT_EQ(sea->owners().count(), 1);
    EXPECT_FALSE(sea->slot().has(SLOT_HEADER) || sea->slot().has(SLOT_ALLOCATED));
    player->playAll(worldFrame(0.1));
    EXPECT_TRUE(sea->slot().has(SLOT_ALLOCATED));

    // A texture that goes gives its reference back; the entry stays until
    // the unreferenced entries are released.
    second.release(true);
    EXPECT_EQ(player->instanceCount(), 1u);
    EXPECT_EQ(sea->owners().count(), 0);
    player->releaseUnreferenced();
    EXPECT_FALSE(sea->slot().has(SLOT_HEADER));
    EXPECT_TRUE(entry->slot().has(SLOT_ALLOCATED));
    EXPECT_EQ(countLogged("Pop movie object [sea] before destructor call"), 0);
}

// The texts of registration and release that a game can meet: an instance
// left in the list when the manager goes, one whose reference is gone when
// it is popped, and a second instance of a movie whose stream is open.
TEST_F(MovieDataManagerTest, ReferencesLostOrSharedAreReported)
{
    addMovie("flat", encodeTheora(flatClip(32, 16, fixtureColours(), 2)));
    start();
    DXTextureHandler& handler = movieTexture("flat");

    // Popped without its reference: it is reported and still deleted.
    MovieInstance* orphan = player->pushInstance(handler, 0);
    ASSERT_TRUE(orphan);
    ASSERT_TRUE(orphan->entry().pop(*orphan));
    player->popInstance(orphan);
    EXPECT_EQ(countLogged("Can't pop movie source [flat]: push first"), 1);
    EXPECT_EQ(countLogged("Can't pop movie [flat] object in resource manager"), 1);
    EXPECT_EQ(player->instanceCount(), 0u);

    // Two instances of one movie share its data: the second finds the
    // stream open and plays from it.
    MovieInstance* first = player->pushInstance(handler, MovieDataManager::PUSH_PLAYING);
    MovieInstance* second = player->pushInstance(handler, MovieDataManager::PUSH_PLAYING);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(player->find("flat")->owners().count(), 2);
    player->playAll(worldFrame(0.1));
    EXPECT_EQ(kindLogged("Can't twice open movie stream[flat]"), LOG_SYSERROR);
    EXPECT_TRUE(second->hasFlag(MOVIE_ALLOCATED));
    EXPECT_EQ(second->data(), first->data());

    // Left in the list when the manager goes: each is reported and gives
    // its reference back, so the entry loses none.
    player.reset();
    EXPECT_EQ(countLogged("Pop movie object [flat] before destructor call"), 2);
    for (int32_t i = 0; i < game.log->recordCount(); ++i)
        EXPECT_EQ(game.log->record(i).text.find("has lost references"), std::string::npos) << game.log->record(i).text;
}

TEST_F(MovieDataManagerTest, AShownFrameStampsItsTexturesLastUseWhileTexturesAreTracked)
{
    addMovie("flat", encodeTheora(flatClip(32, 16, fixtureColours(), 3)));
    start();
    ASSERT_TRUE(attach(reference, "flat"));
    DXTextureHandler& handler = *reference.currentHandler();
    player->playAll(worldFrame(0.1)); // makes the texture
    textures->setCachingEnabled(true);
    (void)textures->updateCache(realTimeAt(42.0, 0.1));

    player->playAll(worldFrame(0.1));
    EXPECT_EQ(handler.lastUseTime(), -1.0) << "not tracked";
    player->setTextureTracking(textures.get());
    player->playAll(worldFrame(0.1));
    EXPECT_EQ(handler.lastUseTime(), 42.0);
}

// The companion is looked for before the movie refuses a second
// allocation: a sound that came while the movie was allocated joins it.
TEST_F(MovieDataManagerTest, ASecondAllocationLooksForTheCompanionFirst)
{
    addMovie("flat", encodeTheora(flatClip(32, 16, fixtureColours(), 3)));
    start();
    player->setSoundHost(nullptr);
    ASSERT_TRUE(attach(reference, "flat"));
    player->playAll(worldFrame(0.1));
    MovieInstance& movie = *player->instance(0);
    ASSERT_TRUE(movie.hasFlag(MOVIE_ALLOCATED));
    player->setSoundHost(&sounds);
    EXPECT_FALSE(movie.allocate());
    EXPECT_EQ(countLogged("Can't allocate movie [flat] twice"), 1);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"create flat"}));
    EXPECT_EQ(movie.companion(), 7u);
}

} // namespace
} // namespace kv::test
