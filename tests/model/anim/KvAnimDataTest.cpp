/*
 * Animation files are made in memory, from a short text source or a hand-filled image, turned into
 * bytes and read back into a KvAnimData. A read answers with the bytes it consumed, or with a
 * negative number when it refuses the file, so a test reads first and looks at the record
 * afterwards. From there the checks follow a value down: a track holds channels, a channel names a
 * span of the shared key pool, and a frame number picks one key of that span. Other cases cover
 * event frames and event lines, and files with one field spoiled or the end cut off. Expected log
 * texts and message counts are part of the results.
 */
#include "AnimFiles.h"

#include "core/log/Logger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kv {
namespace {

using test::animBytes;
using test::animImage;
using test::readAnimBytes;

TEST(KvAnimData, WrittenAnimationsReadBackWithTheirTracksKeysAndEvents)
{
    ScopedLogger log;
    const AnimFileImage image = animImage(test::WALK_SOURCE);
    std::unique_ptr<KvAnimData> data;
    // The result must equal the whole size: a reader that stopped early would still fill the
    // record but answer with fewer bytes.
    ASSERT_EQ(readAnimBytes(animBytes(image), data), static_cast<int32_t>(animBytes(image).size()));
    EXPECT_EQ(data->frameCount, 3u);
    EXPECT_TRUE(data->loops());
    ASSERT_EQ(data->tracks.size(), 2u);
    EXPECT_EQ(data->findTrack("bip01 head"), 0);
    EXPECT_EQ(data->findTrack("root"), 1);
    // A track is found by its full name, so the beginning of "root" finds nothing and gives -1.
    EXPECT_EQ(data->findTrack("roo"), -1);

    // The file's translation, rotation, scale blocks land in the record's
    // translation, scale, rotation places.
    const AnimBoneTrack& root = data->tracks[1];
    const AnimKeyChannel& moveX = root.channels[AnimBoneTrack::TRACK_TRANSLATION_X];
    EXPECT_EQ(data->keys[static_cast<size_t>(moveX.firstKey)], 10.0f);
    // Both ends belong to the span: a difference of 2 means three keys, one for each of the 3
    // frames.
    EXPECT_EQ(moveX.lastKey - moveX.firstKey, 2);
    EXPECT_EQ(data->channelValue(root.channels[AnimBoneTrack::TRACK_SCALE_Y], 0, 1.0f), 2.0f);
    // The square root of 0.5 is the cosine of 45 degrees, the w of a quarter turn's quaternion. It
    // differs from the 1.0 passed in, so the number must come from the keys.
    EXPECT_NEAR(data->channelValue(root.channels[AnimBoneTrack::TRACK_ROTATION_W], 0, 1.0f), std::sqrt(0.5f), 1e-6f);
    EXPECT_FALSE(data->tracks[0].channels[AnimBoneTrack::TRACK_TRANSLATION_X].hasKeys());
    EXPECT_EQ(data->tracks[0].channels[AnimBoneTrack::TRACK_ROTATION_X].startFrame, 1);

    ASSERT_EQ(data->events.size(), 1u);
    EXPECT_EQ(data->events[0].textView(), "step");
    EXPECT_EQ(data->events[0].toFrame, 2);
    EXPECT_EQ(log->recordCount(), 0);

    data->release();
    EXPECT_TRUE(data->tracks.empty() && data->keys.empty() && data->events.empty());
}

TEST(KvAnimData, KeyChannelsHoldTheirFirstAndLastKeys)
{
    // The channel starts at frame 2 and spans keys 10 to 13. Frame 3 gives 10 + (3 - 2) = 11, and
    // frame 0 is held at key 10. For INT32_MAX the sum 10 + (INT32_MAX - 2) does not fit in 32
    // bits, so the frame has to be limited before the first key is added.
    const AnimKeyChannel channel {2, 10, 13};
    const struct {
        int32_t local;
        int32_t key;
    } cases[] = {{0, 10}, {2, 10}, {3, 11}, {5, 13}, {40, 13}, {INT32_MAX, 13}};
    for (const auto& c : cases)
        EXPECT_EQ(channel.keyAt(c.local), c.key) << c.local;
}

TEST(KvAnimData, TheRootPoseIsTheRootTrackAtItsLocalFrameZero)
{
    ScopedLogger log;
    // Keys 10 to 15 at frames 0 to 5 of the track's own count.
    AnimFileImage image = animImage("frames 6\nbone root\nmove 0 10 0 0\nmove 1 11 0 0\nmove 2 12 0 0\n"
                                    "move 3 13 0 0\nmove 4 14 0 0\nmove 5 15 0 0\nscale 0 2 2 2\nturn 0 0 0 1 90\n");
    // The frame used is 0 minus firstFrame, held inside the track. From -2 it is 2, so x is 12.
    // From -9 to -4 it would be 9, but the track's last local frame is -4 + 9 = 5, so x is 15.
    const struct {
        int32_t firstFrame, lastFrame;
        float x;
        const char* what;
    } cases[] = {
        {5, 9, 10.0f, "a track that starts late is taken at its own first frame"},
        {-2, 5, 12.0f, "a track that started before frame 0 is taken two frames in"},
        {-9, -4, 15.0f, "a track over before frame 0 holds its last frame"},
    };
    for (const auto& c : cases) {
        // Only the frame range in the image changes, so the same six keys serve the three cases.
        image.tracks[0].firstFrame = c.firstFrame;
        image.tracks[0].lastFrame = c.lastFrame;
        std::unique_ptr<KvAnimData> data;
        ASSERT_GT(readAnimBytes(animBytes(image), data), 0);
        PoseMatrix pose;
        ASSERT_TRUE(data->rootPose(pose, true)) << c.what;
        EXPECT_EQ(pose.origin.x, c.x) << c.what;
        // Scaled by 2 and turned a quarter about z: the x axis becomes
        // a y axis of length 2.
        const Vector3 axis = pose.rotateVector({1.0f, 0.0f, 0.0f});
        // The sign depends on which way a positive turn goes, so only the length along y is
        // checked.
        EXPECT_NEAR(std::abs(axis.y), 2.0f, 1e-5f) << c.what;
        EXPECT_NEAR(axis.x, 0.0f, 1e-5f) << c.what;
    }

    // An animation without a track called "root" has no root pose. The second argument only
    // decides whether that is logged: the first call leaves the log empty, the second writes the
    // message.
    std::unique_ptr<KvAnimData> rootless;
    ASSERT_GT(readAnimBytes(animBytes(animImage("frames 2\nbone hips\nmove 0 1 1 1\n")), rootless), 0);
    PoseMatrix pose;
    EXPECT_FALSE(rootless->rootPose(pose, false));
    EXPECT_EQ(log->recordCount(), 0);
    EXPECT_FALSE(rootless->rootPose(pose, true));
    EXPECT_EQ(log->lastText(), "Required root bone for animation");
}

TEST(KvAnimData, StoredEventFramesAreHeldInsideTheAnimation)
{
    // Frames are held in 0 to frames - 1, with one message for each correction. With 10 frames, -3
    // becomes 0 and 12 becomes 9, which makes two messages.
    const struct {
        uint32_t frames;
        int32_t from, to;
        int32_t heldFrom, heldTo;
        int32_t messages;
    } cases[] = {
        {10, 2, 7, 2, 7, 0},
        {10, -3, 12, 0, 9, 2},
        {1, -3, 5, 0, 0, 2},
        // Without frames a negative frame becomes 0 and then -1, a message each.
        {0, -1, 2, -1, -1, 3},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        AnimFileImage image;
        image.frameCount = c.frames;
        image.events.push_back(makeAnimEvent("step", c.from, c.to));
        std::unique_ptr<KvAnimData> data;
        // Frames out of range are repaired rather than refused, so the read still succeeds.
        ASSERT_GT(readAnimBytes(animBytes(image), data), 0);
        EXPECT_EQ(data->events[0].fromFrame, c.heldFrom) << c.frames << " " << c.from;
        EXPECT_EQ(data->events[0].toFrame, c.heldTo) << c.frames << " " << c.to;
        EXPECT_EQ(log->recordCount(), c.messages) << c.frames;
    }
    ScopedLogger log;
    AnimFileImage image;
    image.frameCount = 10;
    image.events.push_back(makeAnimEvent("jump", 0, 0));
    image.events.push_back(makeAnimEvent("land", 4, 30));
    std::unique_ptr<KvAnimData> data;
    ASSERT_GT(readAnimBytes(animBytes(image), data, "hop"), 0);
    // The brackets hold the animation's name, then the event's index counted from 0 and its text.
    // "jump" lies in range, so the message is about event 1.
    EXPECT_EQ(log->lastText(),
              "Invalid animation event range [hop][1:land] range: to=30, but must be in range [0..9]. Changed to 9");
}

TEST(KvAnimData, EventLinesNeedTwoNumbersTwoPointsOneBlankAndAText)
{
    // Longer than an event can hold: the last case expects the text cut to 127 characters.
    const std::string longText(200, 'x');
    // A count of 0 marks a line that is skipped without ending the scan, as "junk" before "12..13
    // ok" shows. The closing newline is required and a carriage return before it is dropped.
    // Numbers too large stop at INT32_MAX, and a range running backwards is kept as written.
    const struct {
        std::string text;
        int32_t count;
        int32_t from, to;
        std::string event;
    } cases[] = {
        {"3..7 wave\n", 1, 3, 7, "wave"},
        {"3..7 wave hello there\n", 1, 3, 7, "wave hello there"},
        {"3..7 wave\r\n", 1, 3, 7, "wave"},
        {"9..2 back\n", 1, 9, 2, "back"},
        {"3..7  wave\n", 0, 0, 0, ""},
        {"3..7 wave", 0, 0, 0, ""},
        {"3.7 wave\n", 0, 0, 0, ""},
        {"3...7 wave\n", 0, 0, 0, ""},
        {"a..7 wave\n", 0, 0, 0, ""},
        {"3..7\n", 0, 0, 0, ""},
        {"3..7 \n", 0, 0, 0, ""},
        {"junk\n12..13 ok\n", 1, 12, 13, "ok"},
        {"0..99999999999999 far\n", 1, 0, INT32_MAX, "far"},
        {"1..2 " + longText + "\n", 1, 1, 2, longText.substr(0, 127)},
    };
    for (const auto& c : cases) {
        KvAnimData data;
        // An event already present shows that lines are appended and that a refused line leaves
        // the list as it was.
        data.events.push_back(makeAnimEvent("stored", 0, 0));
        data.addEventLines(c.text);
        ASSERT_EQ(static_cast<int32_t>(data.events.size()), 1 + c.count) << c.text;
        // With nothing added, back() would be the stored event.
        if (c.count == 0)
            continue;
        const AnimEvent& added = data.events.back();
        EXPECT_EQ(added.fromFrame, c.from) << c.text;
        EXPECT_EQ(added.toFrame, c.to) << c.text;
        EXPECT_EQ(added.textView(), c.event) << c.text;
    }
}

TEST(KvAnimData, MalformedFilesAreRefused)
{
    const AnimFileImage good = animImage(test::WALK_SOURCE);
    const char* const INVALID = "Invalid animation file [walk] data format. please re-export this animation";
    const struct {
        // Changes one thing in a copy of the good image. The counts are set without touching the
        // lists, so the file promises more than it holds.
        std::function<void(AnimFileImage&)> change;
        const char* message;
        const char* what;
    } cases[] = {
        {[](AnimFileImage& f) { f.flags = 16; }, "Animation flags format invalid. Please re-export this animation",
         "flags beyond the four stored bits"},
        {[](AnimFileImage& f) { f.frameCount = 0x80000000u; }, INVALID, "a frame count beyond the signed frame numbers"},
        {[](AnimFileImage& f) { f.trackCount = 0x7FFFFFFF; }, INVALID, "a track count beyond the bytes left"},
        {[](AnimFileImage& f) { f.trackCount = 0xFFFFFFFF; }, INVALID, "a negative track count"},
        {[](AnimFileImage& f) { f.keyCount = 1000; }, INVALID, "a key count beyond the bytes left"},
        {[](AnimFileImage& f) { f.poseCount = 0x80000000; }, INVALID, "a negative pose count"},
        {[](AnimFileImage& f) { f.eventCount = 5; }, INVALID, "an event count beyond the bytes left"},
        {[](AnimFileImage& f) { f.spotCount = 1; }, INVALID, "a spot count beyond the bytes left"},
        {[](AnimFileImage& f) { f.secondSpotCount = 0x7FFFFFFF; }, INVALID, "a second spot count beyond the bytes"},
        {[](AnimFileImage& f) { f.tracks[1].translation[0].lastKey = static_cast<int32_t>(f.keys.size()); }, INVALID,
         "a last key past the key pool"},
        {[](AnimFileImage& f) { f.tracks[0].rotation[3].firstKey = 1000; }, INVALID, "a first key past the key pool"},
        {[](AnimFileImage& f) { std::swap(f.tracks[1].translation[2].firstKey, f.tracks[1].translation[2].lastKey); }, INVALID,
         "a first key after the last"},
        {[](AnimFileImage& f) { f.tracks[0].rotation[0] = {0, 0, -2}; }, INVALID, "a negative last key"},
        {[](AnimFileImage& f) { f.tracks[0].name = std::string(200, 'b'); }, INVALID, "a bone name of 200 bytes"},
        {[](AnimFileImage& f) { f.events[0].text.fill('e'); }, INVALID, "an event text without its end"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        // A fresh copy for each case, so the refusal has a single cause.
        AnimFileImage image = good;
        c.change(image);
        std::unique_ptr<KvAnimData> data;
        EXPECT_LT(readAnimBytes(animBytes(image), data), 0) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
    }

    ScopedLogger log;
    const std::string bytes = animBytes(good);
    // Cuts from 0 bytes up to one byte short of the whole, so a missing last byte is refused as
    // well.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::unique_ptr<KvAnimData> data;
        EXPECT_LT(readAnimBytes(bytes.substr(0, cut), data), 0) << "cut at " << cut;
    }
}

} // namespace
} // namespace kv
