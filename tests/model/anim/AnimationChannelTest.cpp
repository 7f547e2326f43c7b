// A model's animation channel: sequences scheduled as cross-fading
// instances, the blend of their bone samples, the idle replay and the
// channel's save record.
#include "AnimationFixture.h"

#include "core/math/Quaternion.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelFlags.h"
#include "model/anim/AnimationChannel.h"

#include <cmath>

namespace kv::test {

namespace {

// A quaternion holds half the angle, hence 360 and not 180 in the conversion. Above 180 degrees
// the cosine is negative: 200 degrees gives a half angle of 100 and a w of about -0.17, which the
// hemisphere test relies on.
BoneTransform turned(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    BoneTransform t;
    t.rotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
    return t;
}

// Schedules sequences written as text on a channel of its own and steps time by hand. The four
// animations don't loop, and their 26 frames are 25 steps of 0.04 s, so one pass lasts 1.0 s and
// phases and seconds can be compared directly. Each drives only the bone "root".
class AnimationChannelTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        for (const char* name : {"walk", "run", "limp", "sit"})
            addAnimation(name, makeAnimation(26, false, {{"root", slide}}));
    }

    // A text that doesn't parse is reported but doesn't stop the test; the sequence is returned as
    // far as it was filled.
    AnimationSequence sequence(const std::string& text)
    {
        AnimationSequence parsed;
        EXPECT_TRUE(AnimationSequence::parse(parsed, text, manager)) << text;
        return parsed;
    }
    bool play(const std::string& text, bool idle = false, bool keep = false)
    {
        return channel.play(sequence(text), 0, idle, false, keep);
    }
    const BlenderHeader& envelopeOf(int32_t i) const { return channel.instance(i)->envelope; }

    AnimationChannel channel {*model};
};

TEST_F(AnimationChannelTest, AFirstSequenceStartsAtFullWeight)
{
    ASSERT_TRUE(play("0.8[walk]"));
    ASSERT_EQ(channel.count(), 1);
    // Nothing plays before it, so there is nothing to fade from and the 0.8 s blend is passed
    // over. With a fade the weight after 0.01 s would be about 0.01.
    EXPECT_EQ(envelopeOf(0).low, 1.0f);
    channel.advance(worldStep(0.01), false);
    EXPECT_EQ(envelopeOf(0).weight, 1.0f);
    EXPECT_TRUE(channel.isPlaying());
}

TEST_F(AnimationChannelTest, ItemsFollowEachOtherOnTheirBlendingPeriods)
{
    ASSERT_TRUE(play("0.3[walk 1] 0.5[run 2] 0.2[limp 3]"));
    ASSERT_EQ(channel.count(), 3);
    EXPECT_DOUBLE_EQ(channel.remaining, 6.0);
    struct Case {
        double start;
        double fadeInRate;     // -1: at once
        double finish;         // -1: none
        double fadeOutRate;
        float weight;          // after the first step
        const char* what;
    };
    // An item finishes where the next one starts, and it fades out over the next item's period,
    // not its own. Walk therefore leaves at 1 / 0.5 = 2 per second from time 1, and run at 1 / 0.2
    // = 5 from time 3. The last item has no successor and gets no finish.
    const Case cases[] = {
        {0.0, 1.0 / 0.3, 1.0, 2.0, 1.0f, "walk at once at full weight, out over run's 0.5 s at 1"},
        {1.0, 2.0, 3.0, 5.0, 0.0f, "run in over 0.5 s at 1, out over limp's 0.2 s at 3"},
        {3.0, 5.0, -1.0, 0.0, 0.0f, "limp in over 0.2 s at 3, no finish"},
    };
    channel.advance(worldStep(0.01), false);
    for (int32_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const BlenderHeader& e = envelopeOf(i);
        EXPECT_TRUE(e.running);
        EXPECT_DOUBLE_EQ(e.start, c.start);
        EXPECT_NEAR(e.fadeIn.rate, c.fadeInRate, 1e-5);
        EXPECT_DOUBLE_EQ(e.finish, c.finish);
        if (c.finish >= 0.0) {
            EXPECT_NEAR(e.fadeOut.rate, c.fadeOutRate, 1e-5);
        }
        EXPECT_EQ(e.weight, c.weight);
    }
    // Walk goes once run runs and walk has faded out.
    for (int32_t i = 0; i < 16; ++i)
        channel.advance(worldStep(0.1), false);
    // After 1.61 s walk's fade from 1.0 to 1.5 is over. Limp counts although it starts only at 3,
    // since all items are scheduled when the sequence is played.
    ASSERT_EQ(channel.count(), 2);
    EXPECT_EQ(channel.instance(0)->name(), "run");
}

TEST_F(AnimationChannelTest, StartAndPlayTimeCountPasses)
{
    ASSERT_TRUE(play("[x0.5 walk x2,2]"));
    ASSERT_EQ(channel.count(), 1);
    EXPECT_DOUBLE_EQ(channel.instance(0)->timing.phase, 0.5);
    EXPECT_EQ(channel.instance(0)->timing.speed, 2.0f);
    // Two passes of 1.0 s at speed 2 take one second; the fixed start at half the animation takes
    // nothing off.
    EXPECT_DOUBLE_EQ(channel.remaining, 1.0);
    ASSERT_TRUE(play("[-walk]"));
    AnimationInstance& back = *channel.instance(channel.count() - 1);
    // Playing backwards begins at the end, so the phase starts at 1 and the direction is -1.
    EXPECT_EQ(back.timing.phase, 1.0);
    EXPECT_EQ(back.timing.direction, -1.0f);
}

TEST_F(AnimationChannelTest, StartsBeyondTheAnimationWrapRoundOrStopAtTheEnd)
{
    addAnimation("spin", makeAnimation(26, true, {{"root", slide}}));
    const struct {
        const char* text;
        double phase;
        const char* what;
    } cases[] = {
        {"[99999999999 walk]", 1.0, "a start far past a one-pass animation stops at its end"},
        {"[x2.25 spin]", 0.25, "a looping one wraps round into it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(play(c.text));
        AnimationInstance& started = *channel.instance(channel.count() - 1);
        EXPECT_DOUBLE_EQ(started.timing.phase, c.phase);
        (void)channel.advance(worldStep(0.04), false);
    }
}

TEST_F(AnimationChannelTest, ARandomStartShortensThePlayTimeByWhatItSkips)
{
    ASSERT_TRUE(play("[x* walk]"));
    ASSERT_EQ(channel.count(), 1);
    // The start is drawn at random, so the test reads it back and checks the remaining time
    // against it instead of expecting a fixed number.
    const double phase = channel.instance(0)->timing.phase;
    EXPECT_GE(phase, 0.0);
    EXPECT_LE(phase, 1.0);
    // One pass of 1.0 s less the 1 - phase skipped.
    EXPECT_NEAR(channel.remaining, phase, 1e-6);
}

TEST_F(AnimationChannelTest, KeepReusesTheNewestInstanceOfTheSameAnimation)
{
    ASSERT_TRUE(play("[walk]"));
    channel.advance(worldStep(0.2), false);
    ASSERT_TRUE(play("[walk]", false, true));
    EXPECT_EQ(channel.count(), 1);
    // The start time still being 0 and not 0.2 shows that the old instance plays on and was not
    // restarted.
    EXPECT_EQ(envelopeOf(0).start, 0.0);
    // The same animation at speed 2 no longer matches the playing instance, so keeping it is
    // refused and a second one is added.
    ASSERT_TRUE(play("[walk x1,2]", false, true));
    EXPECT_EQ(channel.count(), 2);
}

TEST_F(AnimationChannelTest, OppositeHemispheresBlendOnTheIncomingSide)
{
    addAnimation("spin200", makeAnimation(2, false, {{"root", [](int32_t) { return turned(200.0f); }}}));
    addAnimation("spin220", makeAnimation(2, false, {{"root", [](int32_t) { return turned(220.0f); }}}));
    // The second item plays beside the first with a share of 0.7, which leaves 0.3 for the first.
    // Both envelopes are at 1, so the effective weights below come from that share and not from a
    // fade.
    ASSERT_TRUE(play("0[spin200] &0.7[spin220]"));
    ASSERT_EQ(channel.count(), 2);
    channel.advance(worldStep(0.01), false);
    ASSERT_EQ(envelopeOf(0).weight, 1.0f);
    ASSERT_EQ(envelopeOf(1).weight, 1.0f);
    const int32_t root = skeleton.findBone("root");
    BoneTransform local;
    local.scale = {3.0f, 3.0f, 3.0f};
    BoneTransform motion = zeroBoneTransform();
    // One weight for each mask index. The sequences here are played under mask 0, so they count in
    // full.
    const std::array<float, 5> masks {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(channel.sampleBone(root, local, motion, BoneTransform {}, masks, 0));
    EXPECT_NEAR(channel.instance(0)->effectiveWeight, 0.3f, 1e-6f);
    EXPECT_NEAR(channel.instance(1)->effectiveWeight, 0.7f, 1e-6f);
    // Both sampled rotations have a negative w, while the incoming pose is the identity with w at
    // 1. The result has to end up on the pose's side, with unit length.
    EXPECT_GT(local.rotation.w, 0.0f);
    EXPECT_NEAR(dot(local.rotation, local.rotation), 1.0f, 1e-5f);
    EXPECT_EQ(local.scale, (Vector3 {1.0f, 1.0f, 1.0f}));
}

TEST_F(AnimationChannelTest, SampledBonesEndAtUnitScale)
{
    addAnimation("grow", makeAnimation(2, false, {{"root", [](int32_t) {
        BoneTransform t;
        t.scale = {2.0f, 2.0f, 2.0f};
        t.translation = {1.0f, 2.0f, 3.0f};
        return t;
    }}}));
    ASSERT_TRUE(play("[grow]"));
    channel.advance(worldStep(0.01), false);
    const std::array<float, 5> body {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    struct Case {
        const char* bone;
        uint32_t mode;
        bool contributed;
        Vector3 translation;
        const char* what;
    };
    // The animation's scale of 2 and the pose's scale of 4 are both replaced by 1, even on a bone
    // the animation doesn't drive, which otherwise keeps its translation of 5. Adding the bind
    // moves x from 1 to 2.
    const Case cases[] = {
        {"root", 0, true, {1.0f, 2.0f, 3.0f}, "sampled"},
        {"root", AnimationChannel::BONE_ADD_BIND, true, {2.0f, 2.0f, 3.0f}, "with the bind added"},
        {"bip01", 0, false, {5.0f, 0.0f, 0.0f}, "a bone the animation does not drive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoneTransform local;
        local.translation = {5.0f, 0.0f, 0.0f};
        local.scale = {4.0f, 4.0f, 4.0f};
        BoneTransform bind;
        bind.translation = {1.0f, 0.0f, 0.0f};
        BoneTransform motion = zeroBoneTransform();
        const int32_t bone = skeleton.findBone(c.bone);
        EXPECT_EQ(channel.sampleBone(bone, local, motion, bind, body, c.mode), c.contributed);
        EXPECT_EQ(local.scale, (Vector3 {1.0f, 1.0f, 1.0f}));
        EXPECT_NEAR(local.translation.x, c.translation.x, 1e-5f);
        EXPECT_NEAR(local.translation.y, c.translation.y, 1e-5f);
    }
    // A face mask has no weight on the body's bone: nothing is touched.
    BoneTransform local;
    local.scale = {4.0f, 4.0f, 4.0f};
    BoneTransform motion = zeroBoneTransform();
    // The only weight sits at index 3, and the sequence plays under index 0.
    const std::array<float, 5> face {0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    EXPECT_FALSE(channel.sampleBone(skeleton.findBone("root"), local, motion, BoneTransform {}, face, 0));
}

// Motion is the difference between two samples, so the first one, taken at time 0, only sets the
// point to measure from. The slide moves one unit a frame, and 0.2 s is five frames, so the
// accumulator gains 5.
TEST_F(AnimationChannelTest, RootMotionIsHandedToTheChannelsAccumulator)
{
    ASSERT_TRUE(play("[walk]"));
    channel.advance(worldStep(0.0), false);
    const int32_t root = skeleton.findBone("root");
    const std::array<float, 5> body {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const uint32_t rootMode = AnimationChannel::BONE_ROOT_MOTION | AnimationChannel::BONE_DISCARD;
    BoneTransform motion = zeroBoneTransform();
    BoneTransform local;
    ASSERT_TRUE(channel.sampleBone(root, local, motion, BoneTransform {}, body, rootMode));
    channel.advance(worldStep(0.2), false);    // five frames on
    // The pose is reset so that the second sample doesn't build on the first one's result.
    local = BoneTransform {};
    ASSERT_TRUE(channel.sampleBone(root, local, motion, BoneTransform {}, body, rootMode));
    EXPECT_NEAR(motion.translation.x, 5.0f, 1e-4f);
    // What was handed over must not stay pending, or the next sample would count it twice.
    EXPECT_EQ(channel.instance(0)->rootRecord.pending, zeroBoneTransform());
}

TEST_F(AnimationChannelTest, ABoneMismatchOnAPushedModelRemovesTheInstance)
{
    model->flags |= ModelFlag::PUSHED;
    // The animations drive "root", which the model no longer has. Each item fails by itself, so
    // both are logged and no instance remains.
    setBones({"tail"});
    EXPECT_FALSE(play("[walk] [run]"));
    EXPECT_EQ(channel.count(), 0);
    EXPECT_EQ(loggedCount("\r\n\r\nCan't use animation [walk] for model [] (object [hero]) - bone name's DIFFERENT"), 1);
    EXPECT_EQ(loggedCount("\r\n\r\nCan't use animation [run] for model [] (object [hero]) - bone name's DIFFERENT"), 1);
    // A matching animation on a pushed model holds its data like the ones
    // the model's push holds.
    setBones({"root"});
    EXPECT_TRUE(play("[walk]"));
    ASSERT_EQ(channel.count(), 1);
    EXPECT_TRUE(channel.instance(0)->pushed());
    // The instance holds its animation's data as an owner for as long as the model is pushed.
    EXPECT_EQ(manager.find("walk")->owners().count(), 1);
    channel.clear();
    // Without animations to be had no instance is made, and the item is skipped.
    scene.animationManager = nullptr;
    // Playing still returns true here: an item that can't be created is skipped, unlike the bone
    // mismatch above, which makes the call fail.
    EXPECT_TRUE(play("[walk]"));
    EXPECT_TRUE(logged("Fail create animation [walk]"));
    EXPECT_EQ(channel.count(), 0);
    model->flags &= ~ModelFlag::PUSHED;
}

// The idle sequence lasts 0.5 s, so it is still playing after 0.3 s and has run out after 0.6 s.
// The replay gets a full 0.5 s again; the 0.1 s of overshoot isn't taken off.
TEST_F(AnimationChannelTest, TheIdleSequenceIsReplayedWhenTheChannelRunsOut)
{
    ASSERT_TRUE(play("[sit 0.5]", true));
    EXPECT_EQ(channel.idleSequence().items.count(), 1);
    EXPECT_TRUE(channel.envelope.running);
    channel.advance(worldStep(0.3), false);
    EXPECT_EQ(channel.count(), 1);
    channel.advance(worldStep(0.3), false);
    // The replay adds a new sit and fades the old one out.
    ASSERT_EQ(channel.count(), 2);
    EXPECT_EQ(channel.instance(1)->name(), "sit");
    EXPECT_DOUBLE_EQ(channel.remaining, 0.5);
    // A sequence without idle forgets it.
    ASSERT_TRUE(play("[walk]"));
    EXPECT_EQ(channel.idleSequence().items.count(), 0);
    EXPECT_FALSE(channel.envelope.running);
}

TEST_F(AnimationChannelTest, TheScriptValuesAndTheChangedMarks)
{
    ASSERT_TRUE(play("[walk x1,2]"));
    channel.advance(worldStep(0.25), false);
    const std::array<float, 5> body {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    BoneTransform local;
    BoneTransform motion = zeroBoneTransform();
    ASSERT_TRUE(channel.sampleBone(skeleton.findBone("root"), local, motion, BoneTransform {}, body, 0));
    EXPECT_EQ(channel.speedOf(0), 2.0f);
    EXPECT_EQ(channel.directionOf(0), 1.0f);
    // A quarter second at speed 2 covers half of the 1.0 s pass.
    EXPECT_NEAR(channel.phaseOf(0), 0.5f, 1e-6f);
    // An index with no instance behind it gives 0.
    EXPECT_EQ(channel.speedOf(3), 0.0f);
    // Taking the mark clears it, so the second call finds nothing. For the main character the
    // answer is true even without a new change.
    EXPECT_TRUE(channel.takeChanged());
    EXPECT_FALSE(channel.takeChanged());
    model->flags |= ModelFlag::MAIN_CHARACTER;
    EXPECT_TRUE(channel.takeChanged());

    // The push adds one owner to the animation's entry, and popping the channel must give exactly
    // that one back.
    ASSERT_TRUE(channel.instance(0)->push());
    ResourceEntry* walk = manager.find("walk");
    EXPECT_EQ(walk->owners().count(), 1);
    EXPECT_TRUE(channel.popAll());
    EXPECT_EQ(walk->owners().count(), 0);

    AnimationChannel follower {*model};
    ASSERT_TRUE(follower.play(sequence("[walk x1,2]"), 0, false, false, false));
    // The follower plays the same sequence from phase 0 and takes over the phase 0.5 its source
    // has reached.
    follower.syncFrom(channel);
    EXPECT_DOUBLE_EQ(follower.instance(0)->timing.phase, 0.5);
}

TEST_F(AnimationChannelTest, SavedChannelsReadBack)
{
    ASSERT_TRUE(play("[walk 1] [run 1] [limp 1]"));
    channel.advance(worldStep(0.1), false);
    MemoryStream stream;
    const int32_t written = channel.write(stream);
    ASSERT_GT(written, 0);
    // The record is copied into a string so that the cases below can cut and edit it.
    std::string bytes(static_cast<size_t>(written), '\0');
    ASSERT_EQ(stream.setPosition(0), 0);
    ASSERT_EQ(stream.read(bytes.data(), written), written);

    const auto readBack = [&](const std::string& record, AnimationChannel& into) {
        MemoryStream from;
        EXPECT_EQ(from.write(record.data(), static_cast<int32_t>(record.size())), static_cast<int32_t>(record.size()));
        EXPECT_EQ(from.setPosition(0), 0);
        return into.read(from);
    };
    {
        AnimationChannel back {*model};
        ASSERT_EQ(readBack(bytes, back), written);
        ASSERT_EQ(back.count(), 3);
        EXPECT_EQ(back.instance(1)->name(), "run");
        // The time left is part of the record; it isn't worked out again from the instances.
        EXPECT_DOUBLE_EQ(back.remaining, channel.remaining);
        EXPECT_TRUE(back.instance(0)->has(AnimationInstance::FLAG_RESTORED));
    }
    // The second record with an empty name: the last instance takes its place.
    constexpr size_t FIRST_RECORD = 8 + 81 + 4 + 8 + 4;
    // The bytes of an instance record after its name; the name itself comes first, behind a 2-byte
    // length.
    constexpr size_t BODY = 261;
    // The first record is 2 + 4 for "walk" + 261, so the second starts at 105 + 267 = 372. It is
    // replaced by a zero length alone, because a record with an empty name has no body.
    const size_t second = FIRST_RECORD + 2 + 4 + BODY;
    std::string holed = bytes.substr(0, second) + std::string(2, '\0') + bytes.substr(second + 2 + 3 + BODY);
    {
        AnimationChannel back {*model};
        ASSERT_EQ(readBack(holed, back), static_cast<int32_t>(holed.size()));
        ASSERT_EQ(back.count(), 2);
        EXPECT_EQ(back.instance(0)->name(), "walk");
        EXPECT_EQ(back.instance(1)->name(), "limp");
    }
    struct Case {
        std::string record;
        const char* what;
    };
    std::string hostile = bytes.substr(0, FIRST_RECORD);
    // The count is the last four bytes before the first instance. Setting its outer two gives
    // 0x7F00007F in either byte order, a positive number far beyond what the stream holds.
    hostile[FIRST_RECORD - 4] = '\x7F';
    hostile[FIRST_RECORD - 1] = '\x7F';
    const Case cases[] = {
        {bytes.substr(0, 50), "cut in the envelope"},
        {bytes.substr(0, FIRST_RECORD + 40), "cut in the first instance"},
        {bytes.substr(0, written - 3), "cut in the last instance"},
        {hostile, "a count the stream cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationChannel back {*model};
        EXPECT_LT(readBack(c.record, back), 0);
        // Even when only the last instance is cut, the ones read before it are dropped, so a
        // refused record leaves an empty channel.
        EXPECT_EQ(back.count(), 0);
    }
}

} // namespace

} // namespace kv::test
