// Sound sources and aliases: how a name becomes a resource, numbered
// variants, the cache of released static instances, idle sources closing,
// and what release reports.
#include "sound/SoundFixture.h"

#include "VariableSource.h"
#include "core/variables/ScriptVariable.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundSource.h"

#include <cstdlib>
#include <set>

namespace kv::test {
namespace {

// Exercises name lookup and the lifetime of sources, threads and buffers against a small alias
// tree and a handful of short tones. A requested name resolves to a resource, a source is found or
// added for it, and threads with their buffers are acquired from that source. Time is passed to
// serviceAll as a number, so ageing is tested without waiting, and the passes must come in rising
// order. Many checks read the log, since refusals and leftovers are reported there.
constexpr const char* ALIASES = "sounds array\n"
                                "  alias array\n"
                                "    alias_harbour array\n"
                                "      bell string \"gong\"\n"
                                "      click string \"gong\"\n"
                                "    alias_shared array\n"
                                "      bell string \"chime\"\n"
                                "      horn string \"chime\"\n"
                                "      step string \"step##\"\n";

// The effect files leave out bell, horn and step, so these can be reached through an alias alone.
// The name click exists both as a file and as an alias, which lets a test tell which one wins.
class SoundAliasesTest : public SoundFixture {
protected:
    void SetUp() override
    {
        for (const char* name : {"click", "gong", "chime", "step01", "step02", "step03"})
            addSound("effect", name, sineTone(22'050, 1, 0.2, 600.0, 0.3));
        VariableSourceError error;
        ASSERT_TRUE(parseVariableSource(ALIASES, globals_, error)) << error.message;
        // The host keeps a pointer to the member, so the tree must be parsed before the sound
        // starts and live as long as the sound uses it.
        host_.globals = &globals_;
        openGame();
        startSoundServicedByHand();
    }

    ScriptVariable globals_{"root", VARIABLE_ARRAY};
};

TEST_F(SoundAliasesTest, ANameResolvesToItsFileThenTheScenesAliasThenTheSharedOne)
{
    struct Case {
        const char* requested;
        const char* resource;
        const char* aliasPath;
        const char* what;
    };
    // The path "direct" marks a name that no alias changed. A name with neither file nor alias is
    // no error here: it comes back as it was asked.
    const Case cases[] = {
        {"click", "click", "direct", "a file of the name wins over an alias"},
        {"bell", "gong", "sounds.alias.alias_harbour.bell", "the scene's table first"},
        {"horn", "chime", "sounds.alias.alias_shared.horn", "then the shared one"},
        {"whistle", "whistle", "direct", "neither: the name itself"},
    };
    for (const Case& c : cases) {
        const ResolvedSoundName resolved = sound_->sources().resolve(SOUND_CHANNEL_EFFECT, c.requested);
        EXPECT_EQ(resolved.resourceName, c.resource) << c.what;
        EXPECT_EQ(resolved.aliasPath, c.aliasPath) << c.what;
    }
}

TEST_F(SoundAliasesTest, NumberedVariantsArePickedAtRandom)
{
    // A fixed seed makes rand's sequence repeat from run to run. Even with free draws, 60 even
    // picks among three variants would miss one less than once in a billion runs.
    std::srand(7);
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i)
        picked.insert(sound_->sources().resolve(SOUND_CHANNEL_EFFECT, "step").resourceName);
    // No file is called step, so the name goes through the shared alias to "step##", and the marks
    // then stand for the numbers 01 to 03.
    EXPECT_EQ(picked, (std::set<std::string>{"step01", "step02", "step03"}));
    EXPECT_EQ(sound_->sources().resolve(SOUND_CHANNEL_EFFECT, "wave##").resourceName, "wave")
        << "no variant: the name without ##";
}

TEST_F(SoundAliasesTest, AReleasedStaticInstanceIsReusedWithinTheCacheTimeThenRemoved)
{
    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "click", "direct");
    SoundThread* first = source->acquireThread(false, true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(source->releaseThread(first));
    EXPECT_TRUE(first->buffer().isReleased());
    sound_->sources().serviceAll(4.0);
    ASSERT_EQ(source->threadCount(), 1u) << "within 5 s the cached instance stays";
    SoundThread* again = source->acquireThread(false, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(source->threadCount(), 2u) << "a duplicate of the cached one";
    // The first instance goes at 4.5, before its 5 s are over, because a second one now exists.
    // Its pointer must not be used after this pass.
    sound_->sources().serviceAll(4.5);
    ASSERT_EQ(source->threadCount(), 1u) << "the cached one goes once another exists";
    EXPECT_EQ(source->thread(0), again);
    ASSERT_TRUE(source->releaseThread(again));
    sound_->sources().serviceAll(5.0);
    EXPECT_EQ(source->threadCount(), 1u);
    // This is 5.01 s after the pass at 5.0 and 5.51 s after the one at 4.5, so the limit is passed
    // from whichever the age is counted.
    sound_->sources().serviceAll(10.01);
    EXPECT_EQ(source->threadCount(), 0u) << "more than 5 s after its release";
}

TEST_F(SoundAliasesTest, AnIdleSourceClosesAfterMoreThanThirtySecondsAndOpensAgain)
{
    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "gong", "direct");
    ASSERT_TRUE(source->open());
    sound_->sources().serviceAll(30.0);
    EXPECT_TRUE(source->isOpen()) << "exactly 30 s is not enough";
    sound_->sources().serviceAll(30.5);
    EXPECT_FALSE(source->isOpen());
    // Asking for the duration has a side effect: it opens the closed source. The check that
    // follows depends on this order.
    EXPECT_GT(source->duration(), 0.1) << "opens again when needed";
    EXPECT_TRUE(source->isOpen());
}

TEST_F(SoundAliasesTest, RegistrationAndWhatReleaseReports)
{
    Sound* sound = sound_->createSound("bell", SOUND_CHANNEL_EFFECT, "bell", 0);
    ASSERT_TRUE(sound);
    SoundSource& source = sound->source();
    EXPECT_EQ(source.resourceName(), "gong");
    EXPECT_EQ(source.instanceCount(), 1u);
    ASSERT_TRUE(sound->connect(true, 0.0));
    EXPECT_EQ(source.threadCount(), 1u);
    ASSERT_TRUE(sound->disconnect());
    // The first disconnect ended the connection, so the second returns false and logs the sound's
    // name.
    EXPECT_FALSE(sound->disconnect());
    EXPECT_TRUE(logged("Sound [bell] not connected: Try to disconnect"));

    // Popping a sound that is not registered is reported and still succeeds.
    Sound stranger(sound_->context(), source, "stranger", false, false);
    EXPECT_TRUE(source.popInstance(&stranger));
    EXPECT_TRUE(logged("Cannot pop sound [stranger] from [gong] from alias [sounds.alias.alias_harbour.bell]: Not pushed now"));

    // A sound still registered keeps its channel's sources.
    sound_->sources().releaseAll();
    EXPECT_TRUE(logged(" Not all sounds instances released. Cant release sound [gong] from alias "
                       "[sounds.alias.alias_harbour.bell]"));
    EXPECT_TRUE(logged("Not all sounds released from sound package effect"));
    EXPECT_FALSE(sound_->sources().sources(SOUND_CHANNEL_EFFECT).empty());
    // Releasing the whole sound system still succeeds, although releaseAll has just kept a source
    // whose sound is registered.
    EXPECT_TRUE(sound_->release());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST_F(SoundAliasesTest, TheLoadingPassesFreeUnusedBuffersAndReportTheirStages)
{
    std::vector<std::pair<int32_t, float>> progress;
    // The callback writes into the local list by reference, so the list must outlive both passes.
    sound_->setProgressReport([&](int32_t stage, float fraction) { progress.emplace_back(stage, fraction); });
    SoundSource* unused = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "gong", "direct");
    SoundThread* thread = unused->acquireThread(false, true);
    ASSERT_TRUE(thread);
    // This source is open but has no thread, so the pass meets one source with a buffer and one
    // without.
    SoundSource* other = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "chime", "direct");
    ASSERT_TRUE(other->open());
    sound_->deallocateUnreferenced();
    // The pass frees the buffer's memory but keeps the thread, so the pointer is still good here.
    EXPECT_FALSE(thread->buffer().allocated());
    EXPECT_FALSE(sound_->sources().preallocation()) << "off while loading";
    EXPECT_EQ(progress, (std::vector<std::pair<int32_t, float>>{{6, 0.0f}, {6, 0.5f}, {6, 1.0f}}));
    // Emptied so that the next comparison sees the reports of allocateSounds alone.
    progress.clear();
    EXPECT_TRUE(sound_->allocateSounds());
    EXPECT_TRUE(sound_->sources().preallocation()) << "on again after it";
    EXPECT_EQ(progress, (std::vector<std::pair<int32_t, float>>{{12, 1.0f}}));
    // The removal succeeds, which shows that the thread outlived both loading passes.
    EXPECT_TRUE(unused->removeThread(0));
}

} // namespace
} // namespace kv::test
