/*
 * Checks the byte form of intersection volumes: a four-byte type tag followed by a record whose
 * size depends on the type. sampleVolume builds the volumes that the tests write, read back and
 * compare, both through the tagged functions and through the untagged read and write of the
 * concrete types. Values that can be derived, such as corners and inverse poses, are compared
 * after reading to show they are rebuilt. The last test damages tagged records and checks the
 * result code, the message and that the caller's volume is left in place.
 */
#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/Intersection.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "support/MathExpect.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kv {
namespace {

// The axis has unit length (0.2304 + 0.36 + 0.4096 = 1) and lies along no coordinate axis, so
// swapped or dropped matrix elements show up in comparisons.
PoseMatrix turnedPose()
{
    PoseMatrix pose;
    pose.rotation = PoseMatrix::fromAxisAngle(0.8f, {0.48f, 0.6f, 0.64f});
    pose.origin = {3, -4, 5};
    return pose;
}

std::unique_ptr<Intersection> sampleVolume(int32_t type)
{
    auto volume = createIntersection(type);
    // A frustum ignores the placement operations, so it is set up through its own functions, with
    // two different poses so that mixing them up would be noticed. The other types get unequal
    // scales for the same reason.
    if (type == INTERSECTION_FRUSTUM) {
        auto& frustum = static_cast<IntersectionFrustum&>(*volume).frustum;
        setFrustumAngles(frustum, 70.0f, 50.0f, 0.5f, 300.0f);
        setFrustumPoses(frustum, PoseMatrix::translation({1, 1, 1}), turnedPose());
    } else {
        volume->setPoseScaled(turnedPose(), {1.5f, 0.5f, 2.0f});
    }
    return volume;
}

TEST(IntersectionRecord, SizesAndTags)
{
    const struct {
        int32_t type;
        int32_t recordSize;
    } cases[] = {{INTERSECTION_BOX, 112}, {INTERSECTION_SPHERE, 52}, {INTERSECTION_FRUSTUM, 284}};
    for (const auto& c : cases) {
        const auto volume = sampleVolume(c.type);
        MemoryStream record;
        EXPECT_EQ(volume->write(record), c.recordSize) << c.type;
        MemoryStream tagged;
        EXPECT_EQ(writeIntersection(tagged, volume.get()), 4 + c.recordSize) << c.type;
        int32_t tag = -1;
        // Copying the bytes out avoids reading an int32_t through a pointer of another type.
        std::memcpy(&tag, tagged.data(), 4);
        EXPECT_EQ(tag, c.type);
    }

    MemoryStream none;
    EXPECT_EQ(writeIntersection(none, nullptr), 4);
    // The explicit length is needed because a string built from the literal alone would stop at
    // the first zero byte.
    EXPECT_EQ(test::contentsOf(none), std::string("\x04\x00\x00\x00", 4));
}

TEST(IntersectionRecord, RoundTripRebuildsWhatTheRecordLeavesOut)
{
    for (const int32_t type : {INTERSECTION_BOX, INTERSECTION_SPHERE, INTERSECTION_FRUSTUM}) {
        const auto written = sampleVolume(type);
        MemoryStream stream;
        const int32_t size = writeIntersection(stream, written.get());
        stream.setPosition(0);
        std::unique_ptr<Intersection> read;
        ASSERT_EQ(readIntersection(stream, read), size) << type;
        ASSERT_TRUE(read);
        ASSERT_EQ(read->type(), type);
        EXPECT_EQ(read->pose(), written->pose());
        EXPECT_EQ(read->radius(), written->radius());
        // Writing the volume again and comparing bytes covers each stored field without naming it.
        MemoryStream again;
        EXPECT_GE(writeIntersection(again, read.get()), 0);
        EXPECT_EQ(test::contentsOf(again), test::contentsOf(stream)) << type;
    }

    const auto box = sampleVolume(INTERSECTION_BOX);
    MemoryStream stream;
    // These calls use the concrete type directly, so there is no tag: 112 bytes rather than 116.
    ASSERT_EQ(box->write(stream), 112);
    stream.setPosition(0);
    IntersectionOBBox read;
    ASSERT_EQ(read.read(stream), 112);
    const auto& original = static_cast<const IntersectionOBBox&>(*box);
    // The corners are compared with a tolerance, while the squared radius below must match
    // exactly.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(test::near(read.box.corners[i], original.box.corners[i])) << "corner " << i;
    EXPECT_EQ(read.bound.radiusSquared, original.bound.radiusSquared);
    EXPECT_TRUE(test::near(read.bound.inversePose.origin, original.bound.inversePose.origin));

    const auto sphere = sampleVolume(INTERSECTION_SPHERE);
    MemoryStream sphereStream;
    ASSERT_EQ(sphere->write(sphereStream), 52);
    sphereStream.setPosition(0);
    IntersectionSphere readSphere;
    ASSERT_EQ(readSphere.read(sphereStream), 52);
    const auto& originalSphere = static_cast<const IntersectionSphere&>(*sphere).sphere;
    EXPECT_EQ(readSphere.sphere.radiusSquared, originalSphere.radiusSquared);
    EXPECT_TRUE(test::near(readSphere.sphere.inversePose.rotation, originalSphere.inversePose.rotation));

    MemoryStream noneStream;
    EXPECT_GE(writeIntersection(noneStream, nullptr), 0);
    noneStream.setPosition(0);
    // Starts out holding a sphere, so ending up empty shows that reading the "none" tag releases
    // the old volume.
    std::unique_ptr<Intersection> none = sampleVolume(INTERSECTION_SPHERE);
    EXPECT_EQ(readIntersection(noneStream, none), 4);
    EXPECT_FALSE(none) << "type 4 reads as no volume";
}

std::string taggedRecord(int32_t type)
{
    MemoryStream stream;
    if (type == INTERSECTION_BOX || type == INTERSECTION_SPHERE || type == INTERSECTION_FRUSTUM) {
        EXPECT_GE(writeIntersection(stream, sampleVolume(type).get()), 0);
    } else {
        // Types that cannot be built get a hand-made tag and 52 zero bytes, as many as a sphere
        // record has. The refusal is then due to the tag and not to a short stream.
        EXPECT_GE(stream.writeValue(type), 0);
        for (int i = 0; i < 52; ++i)
            EXPECT_GE(stream.writeValue(uint8_t{0}), 0);
    }
    return test::contentsOf(stream);
}

TEST(IntersectionRecord, MalformedRecords)
{
    // Short data gives -1, whereas a stream error is passed on unchanged as -9. A goodReads of 100
    // keeps the stream's own failure out of the truncation cases; 20 lets the tag and part of the
    // frustum through first. A cut of 4 + 111 keeps the tag and all but one byte of the box.
    const struct {
        int32_t type;
        size_t cut;       // bytes of the tagged record kept; 0 keeps everything
        int32_t goodReads; // reads before the stream fails with -9
        int32_t expected;
        const char* message;
        const char* what;
    } cases[] = {
        {INTERSECTION_BOX, 2, 100, -1, "Can't read intersection volume: stream data truncated or broken", "cut tag"},
        {3, 0, 100, -1, "Unsupported intersection type", "type 3"},
        {-5, 0, 100, -1, "Unsupported intersection type", "negative type"},
        {1000, 0, 100, -1, "Unsupported intersection type", "huge type"},
        {INTERSECTION_BOX, 4 + 111, 100, -1, "Can't read box volume: stream data truncated or broken", "box short"},
        {INTERSECTION_SPHERE, 4 + 30, 100, -1, "Can't read sphere volume: stream data truncated or broken",
         "sphere short"},
        {INTERSECTION_FRUSTUM, 4 + 200, 100, -1, "Can't read frustum volume: stream data truncated or broken",
         "frustum short"},
        {INTERSECTION_SPHERE, 0, 0, -9, "Can't read intersection volume: stream data truncated or broken",
         "tag read fails"},
        {INTERSECTION_FRUSTUM, 0, 20, -9, "Can't read frustum volume: stream data truncated or broken",
         "a field read fails"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        std::string bytes = taggedRecord(c.type);
        if (c.cut)
            bytes.resize(c.cut);
        test::FailingStream stream(bytes, c.goodReads, -9);
        std::unique_ptr<Intersection> volume = sampleVolume(INTERSECTION_SPHERE);
        // The address is remembered because comparing it shows that the volume was not replaced,
        // even by an equal one.
        const Intersection* before = volume.get();
        EXPECT_EQ(readIntersection(stream, volume), c.expected) << c.what;
        EXPECT_EQ(volume.get(), before) << c.what << ": the old volume stays";
        EXPECT_EQ(log->lastText(), c.message) << c.what;
    }
}

} // namespace
} // namespace kv
