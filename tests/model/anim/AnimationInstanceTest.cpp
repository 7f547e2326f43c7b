// An animation instance on a model: its clock, its events, its bone samples
// with root motion, its place in its entry's owner list and its record.
#include "AnimationFixture.h"

#include "core/stream/MemoryStream.h"
#include "model/anim/AnimationInstance.h"

#include <climits>
#include <cmath>

namespace kv::test {

namespace {

class AnimationInstanceTest : public AnimationTest {
protected:
    // A new instance of the entry, its envelope at full weight from now.
    std::unique_ptr<AnimationInstance> playing(ResourceEntry& entry, uint32_t flags = 0)
    {
        // The entry must hold data unless the test is about its absence. The instance is neither
        // initialized nor pushed here, so tests can check those steps themselves.
        std::unique_ptr<AnimationInstance> instance;
        EXPECT_TRUE(AnimationInstance::create(instance, *model, entry, flags));
        instance->reset();
        instance->applyStart();
        // setStart takes the delay before the fade and the length of the fade. With both at zero
        // and the low weight at 1, the instance has full weight from its first update.
        instance->envelope.low = 1.0f;
        EXPECT_TRUE(instance->envelope.setStart(0.0, 0.0));
        EXPECT_TRUE(instance->envelope.run());
        return instance;
    }
    // An instance destroyed without release() logs a complaint, as the owner list test shows, so
    // each test ends its instances here.
    static void finish(AnimationInstance& instance) { instance.release(); }
};

TEST_F(AnimationInstanceTest, ClockRunsOverTheFramesAtTwentyFivePerSecond)
{
    struct Case {
        int32_t frames;
        uint32_t flags;
        double startPhase;    // < 0: where the direction starts
        double dt;
        double phase;
        float direction;
        const char* what;
    };
    // 26 frames have 25 steps between them, which take one second, so the phase moves by dt. A
    // loop keeps the fraction: 0.98 + 0.05 = 1.03 gives 0.03, and 0.5 + 3.25 = 3.75 gives 0.75. In
    // reverse, 0.02 - 0.05 = -0.03 gives 0.97.
    const Case cases[] = {
        {26, 0, -1.0, 1.0, 1.0, 1.0f, "26 frames at speed 1 pass in 1.0 s"},
        {26, 0, -1.0, 0.5, 0.5, 1.0f, "half a second is half the animation"},
        {26, AnimationInstance::FLAG_LOOP, 0.98, 0.05, 0.03, 1.0f, "a loop wraps past its end"},
        {26, 0, 0.98, 0.05, 1.0, 1.0f, "without a loop the end holds"},
        {26, AnimationInstance::FLAG_LOOP, 0.5, 3.25, 0.75, 1.0f, "whole passes wrap away at once"},
        {26, AnimationInstance::FLAG_REVERSE, -1.0, 0.25, 0.75, -1.0f, "reverse starts at 1 and runs to 0"},
        {26, AnimationInstance::FLAG_REVERSE, -1.0, 2.0, 0.0, -1.0f, "reverse holds at 0"},
        {26, AnimationInstance::FLAG_REVERSE | AnimationInstance::FLAG_LOOP, 0.02, 0.05, 0.97, -1.0f,
            "reverse loop wraps below 0"},
        {1, AnimationInstance::FLAG_LOOP, -1.0, 0.5, 0.0, 1.0f, "a single frame stays on it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with the same frame count share an entry and replace its data, which is why each
        // instance is finished before the next case.
        ResourceEntry& entry =
            addAnimation("walk" + std::to_string(c.frames), makeAnimation(c.frames, false, {{"root", slide}}));
        auto instance = playing(entry, c.flags);
        // A phase set here overrides the start that playing() applied; otherwise that start is
        // checked, 1 in reverse and 0 forwards.
        if (c.startPhase >= 0.0)
            instance->timing.phase = c.startPhase;
        else
            EXPECT_EQ(instance->timing.phase, c.flags & AnimationInstance::FLAG_REVERSE ? 1.0 : 0.0);
        ASSERT_TRUE(instance->update(worldStep(c.dt), false));
        EXPECT_NEAR(instance->timing.phase, c.phase, 1e-9);
        EXPECT_EQ(instance->timing.direction, c.direction);
        // The mark is expected even where the phase does not move, as at a held end or on a single
        // frame.
        EXPECT_TRUE(instance->has(AnimationInstance::FLAG_CHANGED));
        // One frame has no step between frames, so the clock must not divide by frames - 1; both
        // keys stay on frame 0.
        if (c.frames == 1) {
            EXPECT_EQ(instance->timing.keyA, 0);
            EXPECT_EQ(instance->timing.keyB, 0);
            EXPECT_EQ(instance->timing.fraction, 0.0);
        } else {
            // At phase 0.5 the product 12.5 is cut to key 12, followed by 13. At phase 1.0 the
            // keys are 25 and 26, one past the last frame; sampleTrackKeys holds the last key for
            // such a frame.
            const int32_t n = c.frames - 1;
            EXPECT_EQ(instance->timing.keyA, static_cast<int32_t>(n * instance->timing.phase));
            EXPECT_EQ(instance->timing.keyB, instance->timing.keyA + 1);
        }
        finish(*instance);
    }
}

TEST_F(AnimationInstanceTest, ClockStandsWhileTheWeightIsZeroAndResetsWhenTheEnvelopeEnds)
{
    ResourceEntry& entry = addAnimation("walk", makeAnimation(26, false, {{"root", slide}}));
    auto instance = playing(entry);
    // A fade-in that starts in a second: no weight yet.
    instance->envelope.low = 0.0f;
    // The fade begins after one second and lasts half a second, so the first update of 0.5 falls
    // wholly before it.
    ASSERT_TRUE(instance->envelope.setStart(1.0, 0.5));
    ASSERT_TRUE(instance->update(worldStep(0.5), false));
    EXPECT_EQ(instance->timing.phase, 0.0);
    // The part of the frame before the start does not count.
    ASSERT_TRUE(instance->update(worldStep(0.75), false));
    // 0.5 + 0.75 is 1.25 seconds, of which 0.25 lie after the start, and just those move the
    // phase.
    EXPECT_NEAR(instance->timing.phase, 0.25, 1e-9);
    instance->envelope.stop();
    // Clearing the flag by hand ends the envelope at once, without waiting for a fade-out. The
    // next update must then return the phase to 0 rather than take it on to 0.35.
    instance->envelope.running = false;
    ASSERT_TRUE(instance->update(worldStep(0.1), false));
    EXPECT_EQ(instance->timing.phase, 0.0);
    EXPECT_FALSE(instance->rootRecord.hasKeys());
    finish(*instance);
}

TEST_F(AnimationInstanceTest, EventsAreDeliveredOnceAtAWeightAboveSevenTenths)
{
    // The event covers frames 10 to 20 of 26; the envelope fades in over a
    // second, so the weight is the time played. The model is out of sight:
    // only an event the instance forces reaches the scene. Entering the
    // event restarts the model's particle, leaving it pauses it.
    struct Step {
        double dt;
        bool quiet;
        // Counts the restarts since the case began, not those of this step alone.
        size_t delivered;
        const char* what;
    };
    struct Case {
        std::vector<Step> steps;
        // Whether the exit has already followed the entry when the listed steps are over.
        bool leftByThen;
        const char* what;
    };
    // Phase and weight both equal the time played. In the first case 0.38 is frame 9.5, 0.5 is
    // frame 12.5 and 0.6 is frame 15, all too light; at 0.8 the weight passes 0.7. In the last
    // case the quiet steps go from frame 7.5 to 22.5, so entry and exit are both still owed at the
    // first loud update.
    const Case cases[] = {
        {{{0.38, false, 0, "before frame 10"}, {0.12, false, 0, "weight 0.5"},
             {0.1, false, 0, "frame 10 crossed at 0.6: remembered"}, {0.2, false, 1, "weight 0.8: delivered"}},
            false, "fading in"},
        {{{0.3, true, 0, "quiet"}, {0.2, true, 0, "quiet"}, {0.1, true, 0, "quiet over frame 10"},
             {0.2, false, 1, "first loud update"}},
            false, "quiet updates"},
        // A frame that takes long (the display made again) carries the clock
        // over the whole window while no one sees the model: the entry is
        // still delivered, then the exit.
        {{{0.3, true, 0, "quiet"}, {0.6, true, 0, "quiet"}, {0.1, true, 0, "quiet over frames 10 to 20"},
             {0.1, false, 1, "first loud update: entered and left"}},
            true, "a quiet jump over the window"},
    };
    model->flags &= ~ModelFlag::POTENTIALLY_VISIBLE;
    // The event says just "ring"; the particle it acts on carries the model's compound name. One
    // particle serves the three cases.
    const GameObjectLink bell = scene.createParticle(model->compoundName("ring"), "sparks", {}, PoseMatrix::identity());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEntry& entry = addAnimation(std::string("bell_") + c.what, makeAnimation(26, false, {{"root", slide}}));
        addEvent(dataOf(entry), "particle=ring", 10, 20);
        auto instance = playing(entry);
        instance->envelope.low = 0.0f;
        ASSERT_TRUE(instance->envelope.setStart(0.0, 1.0));
        // The scene is shared by the cases, so the restarts and the pause of the case before must
        // not count here.
        scene.restarted.clear();
        scene.particles[bell].paused = false;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            ASSERT_TRUE(instance->update(worldStep(step.dt), step.quiet));
            // Fatal on purpose: the check after the loop reads the first restart and needs it to
            // be there.
            ASSERT_EQ(scene.restarted.size(), step.delivered);
        }
        EXPECT_EQ(scene.restarted[0], model->compoundName("ring"));
        EXPECT_EQ(scene.particles[bell].paused, c.leftByThen);
        // On past frame 20 and the end: the exit, and nothing more.
        for (int32_t i = 0; i < 6; ++i)
            ASSERT_TRUE(instance->update(worldStep(0.1), false));
        // Six more steps of 0.1 carry the clock beyond the end, and the entry must not be
        // delivered again.
        EXPECT_EQ(scene.restarted.size(), 1u);
        EXPECT_TRUE(scene.particles[bell].paused) << "left";
        finish(*instance);
    }
}

TEST_F(AnimationInstanceTest, AnEventOnAStandingFrameIsEnteredOnce)
{
    ResourceEntry& entry = addAnimation("stand", makeAnimation(26, false, {{"root", slide}}));
    addEvent(dataOf(entry), "sound=step", 0, 5);
    auto instance = playing(entry);
    // With no speed the clock stays on frame 0, inside the event's frames 0 to 5, through four
    // updates. Only the memory of having fired keeps the sound from playing four times.
    instance->timing.speed = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(instance->update(worldStep(0.1), false));
    EXPECT_EQ(scene.soundsPlayed, std::vector<std::string> {"step"});
    finish(*instance);
}

TEST_F(AnimationInstanceTest, EventsPastTheBitsAreLoggedAndEnteredEachTime)
{
    // The fired events are remembered in 64 bits, of which events 0 to 62 can use their own. The
    // events at 63 and 64 cannot be remembered, so each of the three updates enters them again.
    ResourceEntry& entry = addAnimation("many", makeAnimation(26, false, {{"root", slide}}));
    for (int32_t i = 0; i < 65; ++i)
        addEvent(dataOf(entry), "sound=e" + std::to_string(i), 0, 30);
    auto instance = playing(entry);
    instance->timing.speed = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(instance->update(worldStep(0.1), false));
    const auto count = [&](const std::string& alias) {
        return std::count(scene.soundsPlayed.begin(), scene.soundsPlayed.end(), alias);
    };
    EXPECT_EQ(count("e62"), 1);
    EXPECT_EQ(count("e63"), 3);
    EXPECT_EQ(count("e64"), 3);
    EXPECT_TRUE(logged("Can't set bit 63: out of data range [0..64]"));
    EXPECT_TRUE(logged("Can't set bit 64: out of data range"));
    // The sound's bit stays its own.
    EXPECT_EQ(instance->firedBits >> 63, 0u);
    // One shifted up by 63, less one, has bits 0 to 62 set, one for each event that could be
    // remembered.
    EXPECT_EQ(instance->firedBits, (uint64_t {1} << 63) - 1);
    finish(*instance);
}

TEST_F(AnimationInstanceTest, PlayedSoundsAreReleasedAtTheEndOfThePass)
{
    ResourceEntry& entry = addAnimation("steps", makeAnimation(26, true, {{"root", slide}}));
    // This text is not in the "sound=" form, so the test starts the sound itself once the clock is
    // inside the event, at 0.1 seconds or frame 2.5.
    addEvent(dataOf(entry), "step", 2, 3);
    auto instance = playing(entry, AnimationInstance::FLAG_LOOP);
    ASSERT_TRUE(instance->update(worldStep(0.1), false));
    instance->playEventSound({"step.wav", {}});
    ASSERT_TRUE(instance->has(AnimationInstance::FLAG_SOUND_PLAYED));
    // Into the last frames, then over the loop's end: the pass's sounds stop
    // in the scene, their group the instance's own.
    ASSERT_TRUE(instance->update(worldStep(0.85), false));
    EXPECT_TRUE(scene.soundGroupsStopped.empty()) << "before the end";
    // The phase goes from 0.95 to 1.15 and wraps to 0.15. The zero step after it gives the
    // instance another update without moving the clock, and the two together must stop the sounds
    // exactly once.
    ASSERT_TRUE(instance->update(worldStep(0.2), false));
    ASSERT_TRUE(instance->update(worldStep(0.0), false));
    ASSERT_EQ(scene.soundGroupsStopped.size(), 1u);
    // Only the length of the group's name is checked, not its value.
    EXPECT_EQ(scene.soundGroupsStopped[0].size(), 8u) << "eight hexadecimal digits";
    EXPECT_FALSE(instance->has(AnimationInstance::FLAG_SOUND_PLAYED));
    finish(*instance);
}

TEST_F(AnimationInstanceTest, SamplesInterpolateBetweenKeysFromTheIdentity)
{
    auto data = makeAnimation(26, false, {{"root", slide}});
    // bip01 has only a y channel: the rest of its sample is the identity.
    auto lift = makeAnimation(26, false, {{"bip01", [](int32_t f) {
        BoneTransform t;
        t.translation.y = 2.0f * static_cast<float>(f);
        return t;
    }}});
    // The copied track still counts its keys from the start of the other animation's pool, so its
    // channels must be shifted before they mean anything here.
    data->tracks.push_back(lift->tracks[0]);
    for (auto& channel : data->tracks.back().channels) {
        // The shift is the size of this pool before the other keys are appended, so it has to be
        // done ahead of the insert. Afterwards the size would already include them and each index
        // would land too far on.
        channel.firstKey += static_cast<int32_t>(data->keys.size());
        channel.lastKey += static_cast<int32_t>(data->keys.size());
    }
    data->keys.insert(data->keys.end(), lift->keys.begin(), lift->keys.end());
    // Sorting brings "bip01" ahead of "root", and the loop below relies on finding it as track 0.
    std::sort(data->tracks.begin(), data->tracks.end(),
        [](const AnimBoneTrack& a, const AnimBoneTrack& b) { return a.nameView() < b.nameView(); });
    // A default channel counts as having no keys. Leaving just the y channel filled lets the test
    // see what the sample puts in the others.
    for (int32_t c = 0; c < AnimBoneTrack::TRACK_CHANNEL_COUNT; ++c)
        if (c != AnimBoneTrack::TRACK_TRANSLATION_Y)
            data->tracks[0].channels[static_cast<size_t>(c)] = AnimKeyChannel {};
    ResourceEntry& entry = addAnimation("lift", std::move(data));
    auto instance = playing(entry);
    ASSERT_TRUE(instance->update(worldStep(0.5), false));    // frame 12.5
    const int32_t root = skeleton.findBone("root");
    const int32_t hips = skeleton.findBone("bip01");

    struct Case {
        int32_t bone;
        uint32_t mode;
        bool sampled;
        BoneTransform expected;
        const char* what;
    };
    // Frame 12.5 lies halfway between keys 12 and 13. The root's x is 12.5; the other bone's y is
    // halfway between 24 and 26, which is 25.
    BoneTransform rootAt;
    rootAt.translation.x = 12.5f;
    BoneTransform hipsAt;
    hipsAt.translation.y = 25.0f;
    const Case cases[] = {
        {root, 0, true, rootAt, "between frames 12 and 13"},
        {hips, 0, true, hipsAt, "a channel without keys keeps its identity value"},
        {root, AnimationInstance::SAMPLE_DISCARD, true, zeroBoneTransform(), "discarded"},
        {7, 0, false, BoneTransform {}, "outside the bone map"},
        {-1, 0, false, BoneTransform {}, "negative bone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoneTransform out;
        // The output starts with a wrong scale, so a sample that merely left it untouched would be
        // noticed.
        out.scale = {5.0f, 5.0f, 5.0f};
        // Discarding still counts as sampled but gives the zero transform, while a bone outside
        // the map is refused. For a refused bone the output is not examined.
        ASSERT_EQ(instance->sample(c.bone, c.mode, out, 1.0f), c.sampled);
        if (!c.sampled)
            continue;
        EXPECT_NEAR(out.translation.x, c.expected.translation.x, 1e-5f);
        EXPECT_NEAR(out.translation.y, c.expected.translation.y, 1e-5f);
        EXPECT_EQ(out.scale, c.expected.scale);
        EXPECT_EQ(out.rotation.w, c.expected.rotation.w);
    }
    finish(*instance);
}

TEST_F(AnimationInstanceTest, TrackKeysHoldOutsideTheirFramesAndRefuseBadIndices)
{
    auto data = makeAnimation(10, false, {{"root", slide}});
    AnimBoneTrack& track = data->tracks[0];
    // The track covers frames 2 to 6, and its x channel begins one frame into that. A frame is
    // held within the track, then the track's first frame and the channel's start are taken off,
    // never going below the first key.
    track.firstFrame = 2;
    track.lastFrame = 6;
    track.channels[AnimBoneTrack::TRACK_TRANSLATION_X].startFrame = 1;
    struct Case {
        int32_t frame;
        float x;
        const char* what;
    };
    // As each key's value equals its index, x shows which key was used. Frame 5 gives 5 - 2 - 1 =
    // 2; frame 40 is held at 6 and gives 3; frames 0 and 2 would fall before the channel's start
    // and give key 0.
    const Case cases[] = {
        {0, 0.0f, "before the track's first frame: its first key"},
        {2, 0.0f, "before the channel's start frame"},
        {5, 2.0f, "three frames in, one after the channel's start"},
        {40, 3.0f, "past the last frame: the last frame's key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoneTransform out;
        ASSERT_TRUE(sampleTrackKeys(c.frame, 0, out, *data));
        EXPECT_EQ(out.translation.x, c.x);
    }
    BoneTransform out;
    // The second argument is the track's index, and the data has one track, so both 1 and -1 must
    // be refused.
    EXPECT_FALSE(sampleTrackKeys(0, 1, out, *data));
    EXPECT_FALSE(sampleTrackKeys(0, -1, out, *data));
    // A key past the pool leaves the identity value.
    data->tracks[0].channels[AnimBoneTrack::TRACK_TRANSLATION_X].firstKey = 100000;
    data->tracks[0].channels[AnimBoneTrack::TRACK_TRANSLATION_X].lastKey = 100010;
    // A bad key spoils its own channel but not the call, which still reports success.
    ASSERT_TRUE(sampleTrackKeys(3, 0, out, *data));
    EXPECT_EQ(out.translation.x, 0.0f);
}

TEST_F(AnimationInstanceTest, LoopingRootMotionAddsTheWayToTheEndAndOnFromTheStart)
{
    ResourceEntry& entry = addAnimation("run", makeAnimation(26, true, {{"root", slide}}));
    auto instance = playing(entry, AnimationInstance::FLAG_LOOP);
    const int32_t root = skeleton.findBone("root");
    instance->timing.phase = 0.962;    // frame 24.05
    // A step of zero works out the keys for the phase just set, without moving on from it.
    ASSERT_TRUE(instance->update(worldStep(0.0), false));
    BoneTransform out;
    instance->effectiveWeight = 0.5f;
    // In this mode the pose receives the zero transform and the movement is gathered in the root
    // record instead. The first sample has nothing earlier to measure from, so it only notes the
    // place and leaves the movement at 0.
    ASSERT_TRUE(instance->sample(root, AnimationInstance::SAMPLE_ROOT_MOTION, out, 1.0f));
    EXPECT_EQ(out, zeroBoneTransform());
    EXPECT_NEAR(instance->rootRecord.pending.translation.x, 0.0f, 1e-5f);
    // On to frame 1.05 over the end: (25 - 24.05) + (1.05 - 0), at half weight.
    ASSERT_TRUE(instance->update(worldStep(0.08), false));
    instance->effectiveWeight = 0.5f;
    ASSERT_TRUE(instance->sample(root, AnimationInstance::SAMPLE_ROOT_MOTION, out, 1.0f));
    EXPECT_NEAR(instance->rootRecord.pending.translation.x, 1.0f, 1e-4f);
    EXPECT_EQ(instance->rootRecord.keyA, 1);
    finish(*instance);
}

TEST_F(AnimationInstanceTest, ATeleportAtStartPlacesTheModelAtTheRootsFirstFrame)
{
    // The root starts at x = 3 and moves with the frames, so the first frame can be told from the
    // current one. After 0.5 seconds the current x would be 15.5, but the model must be put at 3.
    ResourceEntry& entry = addAnimation("jump", makeAnimation(26, false, {{"root", [](int32_t f) {
        BoneTransform t;
        t.translation = {3.0f + static_cast<float>(f), 0.0f, 2.0f};
        return t;
    }}}));
    auto instance = playing(entry, AnimationInstance::FLAG_TELEPORT);
    ASSERT_TRUE(instance->update(worldStep(0.5), false));
    // The flag is used up by the first update, so the model is not placed again later.
    EXPECT_FALSE(instance->has(AnimationInstance::FLAG_TELEPORT));
    EXPECT_EQ(model->ownPose().origin, (Vector3 {3.0f, 0.0f, 2.0f}));

    ResourceEntry& rootless = addAnimation("wave", makeAnimation(26, false, {{"bip01", slide}}));
    auto waving = playing(rootless, AnimationInstance::FLAG_TELEPORT);
    // An animation without a root track cannot place the model. That is logged, and the update
    // still succeeds.
    ASSERT_TRUE(waving->update(worldStep(0.5), false));
    EXPECT_TRUE(logged("Required root bone for animation"));
    finish(*instance);
    finish(*waving);
}

TEST_F(AnimationInstanceTest, OppositeHemispheresClampTheirCosine)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        Quaternion a;
        Quaternion b;
        bool opposite;
        const char* what;
    };
    // The last row is a quarter turn about z, whose dot with the identity is about 0.707 and so on
    // the same side. The values just over 1 mimic rounding in unit quaternions: their dots leave
    // the range of a cosine and must be answered like 1 and -1.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0, 1}, false, "the same"},
        {{0, 0, 0, 1}, {0, 0, 0, -1}, true, "negated"},
        {{0, 0, 0, 1.0000001f}, {0, 0, 0, 1.0000001f}, false, "a dot just above 1"},
        {{0, 0, 0, 1.0000001f}, {0, 0, 0, -1.0000001f}, true, "a dot just below -1"},
        {{0, 0, s, s}, {0, 0, 0, 1}, false, "a quarter turn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oppositeHemispheres(c.a, c.b), c.opposite) << c.what;
}

TEST_F(AnimationInstanceTest, InitializationFailuresAndTheOwnerList)
{
    ResourceEntry& walk = addAnimation("walk", makeAnimation(26, false, {{"root", slide}}));
    const std::string prefix = "Animation [walk]->[hero] (): ";
    {
        auto instance = playing(walk);
        // playing() does not initialize, so this is the first call, and the second one is the
        // error.
        ASSERT_TRUE(instance->initialize());
        EXPECT_FALSE(instance->initialize());
        EXPECT_TRUE(logged(prefix + "Can't initialize twice: already initialized"));
        EXPECT_FALSE(instance->pop());
        EXPECT_TRUE(logged(prefix + "Can't pop animation from stack: Push first"));
        ASSERT_TRUE(instance->push());
        EXPECT_EQ(walk.owners().count(), 1);
        // Being pushed twice would list the owner twice; the refusal leaves the count at one.
        EXPECT_FALSE(instance->push());
        EXPECT_TRUE(logged(prefix + "Can't push animation on stack: Already registered"));
        // Lost from the list behind its back: the pop fails but clears the
        // mark, so the instance can be pushed again.
        ASSERT_TRUE(walk.pop(*instance));
        // The entry's pop takes the instance out properly, so the mark is set again by hand to
        // make mark and list disagree.
        instance->ownerFlags |= ResourceOwner::OWNER_PUSHED;
        EXPECT_FALSE(instance->pop());
        EXPECT_FALSE(instance->pushed());
        EXPECT_TRUE(instance->push());
        EXPECT_EQ(walk.owners().count(), 1);
        // Dropped while still in the list: it leaves the list.
    }
    // The block ended without release() or pop(), so the destructor had to do both. It logs each
    // and leaves the owner list empty.
    EXPECT_TRUE(logged(prefix + "Release before desctructor call"));
    EXPECT_TRUE(logged(prefix + "Pop before desctructor call"));
    EXPECT_EQ(walk.owners().count(), 0);

    // A missing file fails for good.
    ResourceEntry* missing = manager.findOrCreate("limp", false);
    ASSERT_NE(missing, nullptr);
    // The entry was made without looking for a file, so it is marked unavailable by hand.
    missing->slot().setFlags(SLOT_UNAVAILABLE);
    auto limp = playing(*missing);
    // A push initializes the instance first if that has not been done. Here that fails for lack of
    // data, and the lasting mark makes later updates fail as well.
    EXPECT_FALSE(limp->push());
    EXPECT_TRUE(logged("Animation [limp]->[hero] (): Can't push animation on stack: Initialize first"));
    EXPECT_TRUE(limp->has(AnimationInstance::FLAG_INIT_FAILED));
    EXPECT_FALSE(limp->update(worldStep(0.1), false));

    // Bones that match no track fail without marking the instance failed.
    setBones({"tail"});
    // The animation has only a "root" track and the skeleton only a "tail", so no bone can be
    // mapped. The fault lies in the skeleton, and the same instance can be initialized once the
    // bones are back.
    auto stray = playing(walk);
    EXPECT_FALSE(stray->initialize());
    EXPECT_FALSE(stray->has(AnimationInstance::FLAG_INIT_FAILED));
    setBones({"bip01", "root"});
    EXPECT_TRUE(stray->initialize());
    finish(*stray);
}

TEST_F(AnimationInstanceTest, RecordsReadBackWhatWasWritten)
{
    ResourceEntry& walk = addAnimation("walk", makeAnimation(26, true, {{"root", slide}}));
    auto instance = playing(walk, AnimationInstance::FLAG_LOOP);
    ASSERT_TRUE(instance->push());
    ASSERT_TRUE(instance->update(worldStep(0.3), false));
    // Unusual values are set by hand so that a field skipped or read from the wrong place would
    // show up as a default or as another field's value.
    instance->firedBits = 0x5;
    instance->weightFactor = 0.25f;
    instance->maskIndex = 3;
    instance->rootRecord.valid = 1;
    instance->rootRecord.pending.translation.x = 4.0f;
    MemoryStream stream;
    const int32_t written = instance->write(stream);
    // The first two terms are the length of the name and the four letters of "walk"; with the
    // fixed parts the record has 267 bytes. A change to any part's size breaks this sum and the
    // reading of older records.
    ASSERT_EQ(written, 2 + 4 + 56 + 81 + 4 + 4 + 8 + 104 + 4);
    ASSERT_EQ(stream.setPosition(0), 0);
    std::unique_ptr<AnimationInstance> back;
    // Reading must use up exactly what was written, or whatever follows in the stream would be
    // read from the wrong place.
    ASSERT_EQ(AnimationInstance::read(stream, *model, back), written);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "walk");
    // The record holds the name, and reading looks it up again in the scene's manager, which leads
    // to the same entry.
    EXPECT_EQ(back->entry(), &walk);
    EXPECT_NEAR(back->timing.phase, 0.3, 1e-9);
    EXPECT_EQ(back->timing.keyA, instance->timing.keyA);
    EXPECT_EQ(back->envelope.weight, instance->envelope.weight);
    EXPECT_EQ(back->firedBits, 0x5u);
    EXPECT_EQ(back->weightFactor, 0.25f);
    EXPECT_EQ(back->maskIndex, 3);
    EXPECT_EQ(back->rootRecord.pending.translation.x, 4.0f);
    EXPECT_TRUE(back->has(AnimationInstance::FLAG_RESTORED));
    EXPECT_TRUE(back->has(AnimationInstance::FLAG_INITIALIZED));
    EXPECT_TRUE(back->has(AnimationInstance::FLAG_LOOP));
    // The written instance was in the owner list, but the restored one is not: it has to be pushed
    // again. Its bone map is empty too, although it carries the initialized mark.
    EXPECT_FALSE(back->pushed());
    EXPECT_EQ(back->boneMap().count(), 0);
    back->release();
    finish(*instance);
}

TEST_F(AnimationInstanceTest, RecordsThatCannotBeHadAreReadPastOrRefused)
{
    ResourceEntry& walk = addAnimation("walk", makeAnimation(26, true, {{"root", slide}}));
    auto instance = playing(walk);
    MemoryStream full;
    const int32_t written = instance->write(full);
    ASSERT_GT(written, 0);

    // An empty name: two zero bytes, no instance.
    {
        // Without an entry the instance has no name, and its record is nothing but the zero
        // length.
        AnimationInstance nameless(*model, nullptr, 0);
        MemoryStream stream;
        ASSERT_EQ(nameless.write(stream), 2);
        ASSERT_EQ(stream.setPosition(0), 0);
        std::unique_ptr<AnimationInstance> back;
        EXPECT_EQ(AnimationInstance::read(stream, *model, back), 2);
        EXPECT_EQ(back, nullptr);
    }
    // A name of four zero bytes names nothing either: its body is read past
    // and no instance (nor an entry without a name) is made.
    {
        std::string zeroName(static_cast<size_t>(written), '\0');
        ASSERT_EQ(full.setPosition(0), 0);
        ASSERT_EQ(full.read(zeroName.data(), written), written);
        // Bytes 0 and 1 hold the length and stay 4; the next four are the letters of the name.
        for (size_t i = 2; i < 6; ++i)
            zeroName[i] = '\0';
        MemoryStream stream;
        ASSERT_EQ(stream.write(zeroName.data(), written), written);
        ASSERT_EQ(stream.setPosition(0), 0);
        std::unique_ptr<AnimationInstance> back;
        // The full size is returned without an instance, so the caller's stream ends up at the
        // next record.
        EXPECT_EQ(AnimationInstance::read(stream, *model, back), written);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(manager.find(""), nullptr);
    }
    // No animations to be had: logged and read past.
    {
        scene.animationManager = nullptr;
        ASSERT_EQ(full.setPosition(0), 0);
        std::unique_ptr<AnimationInstance> back;
        EXPECT_EQ(AnimationInstance::read(full, *model, back), written);
        EXPECT_EQ(back, nullptr);
        EXPECT_TRUE(logged("Can't load animation walk. Ignored"));
        // The malformed records below need the manager back, or they would be read with no
        // animations to be had.
        scene.animationManager = &manager;
    }
    // Malformed records.
    struct Case {
        std::string bytes;
        const char* what;
    };
    std::string whole(static_cast<size_t>(written), '\0');
    ASSERT_EQ(full.setPosition(0), 0);
    ASSERT_EQ(full.read(whole.data(), written), written);
    // The length is stored low byte first, so C8 00 is 200. The size 2 is given because the second
    // byte is a zero, which would otherwise end the literal.
    std::string longName("\xC8\x00", 2);
    longName += std::string(200, 'a');
    // The record starts with 2 bytes of length and 4 of name. One byte cuts the length, 4 bytes
    // leave half the name, and 40 bytes leave 34 of the body.
    const Case cases[] = {
        {whole.substr(0, 1), "a cut length"},
        {whole.substr(0, 4), "a cut name"},
        {whole.substr(0, 40), "a cut body"},
        {longName, "a name of 200 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream stream;
        const auto size = static_cast<int32_t>(c.bytes.size());
        ASSERT_EQ(stream.write(c.bytes.data(), size), size);
        ASSERT_EQ(stream.setPosition(0), 0);
        std::unique_ptr<AnimationInstance> back;
        // A malformed record gives a negative result, unlike an animation that cannot be had,
        // which is read past and returns its size.
        EXPECT_LT(AnimationInstance::read(stream, *model, back), 0);
        EXPECT_EQ(back, nullptr);
    }
    // Clocks the animation could never have: frame numbers that overflow,
    // phases outside it.
    const AnimationTiming kept = instance->timing;
    const struct {
        void (*change)(AnimationTiming&);
        const char* what;
    } badClocks[] = {
        {[](AnimationTiming& t) { t.phase = 1e11; }, "a phase far beyond the end"},
        {[](AnimationTiming& t) { t.previousPhase = std::nan(""); }, "a phase that is no number"},
        {[](AnimationTiming& t) { t.frameSpan = INT32_MAX; }, "a frame span whose next key overflows"},
        {[](AnimationTiming& t) { t.frameSpan = -3; }, "a negative frame span"},
    };
    for (const auto& c : badClocks) {
        SCOPED_TRACE(c.what);
        // Starting again from the good clock leaves one bad value per row, so each check is tested
        // by itself.
        instance->timing = kept;
        c.change(instance->timing);
        MemoryStream stream;
        // Writing does not judge the clock; the refusal has to come from reading. A frame span of
        // INT32_MAX, for example, would overflow when the next key is taken as one more.
        ASSERT_GT(instance->write(stream), 0);
        ASSERT_EQ(stream.setPosition(0), 0);
        std::unique_ptr<AnimationInstance> back;
        EXPECT_LT(AnimationInstance::read(stream, *model, back), 0);
        EXPECT_EQ(back, nullptr);
    }
    // The instance gets its valid clock back before it is released.
    instance->timing = kept;
    finish(*instance);
}

} // namespace

} // namespace kv::test
