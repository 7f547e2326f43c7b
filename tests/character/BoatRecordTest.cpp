// The boat's saved record: what a read boat keeps and forgets, and damaged
// records (cut short, an over-long handler name, an unknown swim state or
// target kind) refused with a message instead of read past.
#include "BoatGame.h"

#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::boatPose;

// Saves a boat to bytes, reads the bytes into another boat and compares the two, with field
// offsets worked out from the record constants. The controller is shared state: swimmingRecord and
// readInto each ask control for a boat, and controller then refers to that one. So handlersOffset,
// which measures the boat in controller, has to be called after swimmingRecord and before
// readInto.
class BoatRecordTest : public test::BoatGame {
protected:
    // A boat swimming far toward "buoy", with handlers, speeds, always run,
    // crouch and item set and forward and left held.
    std::string swimmingRecord()
    {
        waypoint("buoy", boatPose(20.5f, 10.5f));
        BoatControl& boatControl = control(true);
        EXPECT_TRUE(boatControl.go2waypoint("buoy", false));
        EXPECT_TRUE(boatControl.setEvent("onmovedone", "moved"));
        EXPECT_TRUE(boatControl.setEvent("onactiondone", "acted"));
        // Cells 7 and 8 lie on either side of the end of the saved speeds: the record has room for
        // eight floats, so 7 comes back and 8 does not.
        EXPECT_TRUE(boatControl.setCharacterSpeed(7, 4.0f));
        EXPECT_TRUE(boatControl.setCharacterSpeed(8, 5.0f));
        boatControl.flipRun();
        boatControl.setCrouch(true);
        boatControl.setItem(true);
        boatControl.setMoveForward(true);
        boatControl.setMoveLeft(true);
        (void)states(3);
        // The record must be taken in mid-swim, because the read boat is expected to be in this
        // state with a target before its first update.
        EXPECT_EQ(boatControl.animator().state(), BOAT_SWIM);
        MemoryStream stream;
        written = boatControl.write(stream);
        EXPECT_GT(written, 0);
        return test::contentsOf(stream);
    }
    // The bytes before the handler names.
    int32_t handlersOffset()
    {
        // The animator's part has no size constant, so it is written to a scratch stream and its
        // byte count added to the two fixed parts.
        MemoryStream animator;
        const int32_t animatorBytes = controller->animator().write(animator);
        return BoatControl::RECORD_HEAD_BYTES + BoatEncoder::RECORD_BYTES + animatorBytes;
    }
    int32_t readInto(const std::string& bytes)
    {
        BoatControl& fresh = control(true);
        MemoryStream stream = test::memoryStreamOf(bytes);
        return fresh.read(stream);
    }

    // Byte count returned by the last write in swimmingRecord; a read of the whole record must
    // return the same number.
    int32_t written = 0;
};

TEST_F(BoatRecordTest, AReadBoatSwimsOnWithItsTargetAndSettingsButNoHeldButtons)
{
    const std::string bytes = swimmingRecord();
    const int32_t handlers = handlersOffset();
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), written);
    // A name is a two-byte length and its characters: "moved" and "acted" take 7 bytes each, the
    // unset one between them 2, and eight speeds take 32, so 48 bytes follow the animator.
    EXPECT_EQ(written, handlers + (2 + 5) + 2 + (2 + 5) + 8 * 4);

    // The scene saves the boat's path object with the game and brings it
    // back under the same link.
    ASSERT_EQ(host.paths.size(), 1u);
    // Link and path record are taken before readInto, while the swimming boat's path object is the
    // one entry in the map.
    const uint32_t link = host.paths.begin()->first;
    MemoryStream pathRecord;
    ASSERT_GT(host.paths.begin()->second->write(pathRecord), 0);

    ASSERT_EQ(readInto(bytes), written);
    BoatControl& read = *controller;
    // The record carries the link, not the path object, so the number is back right after the
    // read, and the object is put under it before the first update.
    EXPECT_EQ(read.animator().pathObjectLink(), link);
    auto restored = std::make_unique<PathObject>(grids.entry("grid_sea"), 0, "");
    (void)pathRecord.setPosition(0);
    ASSERT_GT(restored->read(pathRecord), 0);
    host.paths[link] = std::move(restored);
    EXPECT_EQ(read.animator().state(), BOAT_SWIM);
    ASSERT_NE(read.animator().target(), nullptr);
    EXPECT_EQ(read.animator().target()->getName(), "buoy");
    EXPECT_EQ(read.handler(BoatControl::EVENT_MOVE_DONE), "moved");
    EXPECT_EQ(read.handler(BoatControl::EVENT_BEFORE_MOVE_DONE), "");
    EXPECT_EQ(read.handler(BoatControl::EVENT_ACTION_DONE), "acted");
    EXPECT_EQ(read.speed(7), 4.0f);
    EXPECT_EQ(read.speed(8), 0.0f) << "cell 8 is not saved";
    EXPECT_EQ(read.speed(BoatControl::SWIM_SPEED_CELL), 2.0f);
    EXPECT_TRUE(read.isRun()) << "always run stays";
    EXPECT_TRUE(read.isCrouch());
    EXPECT_TRUE(read.isItem());
    EXPECT_EQ(read.directionFlags, 0u) << "held directions are not restored";
    // Held buttons show in two places, the direction bits and these input bits. A bit left in
    // either would keep the boat steering for a button that is not pressed.
    EXPECT_EQ(read.inputFlags & (BoatControl::MOVE_FORWARD_HELD | BoatControl::MOVE_LEFT_HELD), 0u);
    EXPECT_TRUE(test::loggedTexts(log.get()).empty());

    // It swims on from where it was, silently.
    host.events.clear();
    EXPECT_TRUE(update());
    EXPECT_EQ(read.animator().state(), BOAT_SWIM);
    EXPECT_TRUE(host.events.empty());
    EXPECT_GT(read.encoder().translation.x, 0.0f) << "on toward the buoy";
    EXPECT_EQ(host.paths.size(), 1u) << "no second path object";

    MemoryStream again;
    // A handler name lost in the read would shorten this record, by 5 bytes without "moved".
    EXPECT_EQ(read.write(again), written);
}

TEST_F(BoatRecordTest, AnIdleBoatHasNoTargetInItsRecord)
{
    BoatControl& boatControl = control(false);
    MemoryStream stream;
    const int32_t bytes = boatControl.write(stream);
    MemoryStream animator;
    EXPECT_EQ(bytes, BoatControl::RECORD_HEAD_BYTES + BoatEncoder::RECORD_BYTES +
                         boatControl.animator().write(animator) + 3 * 2 + 8 * 4);
    uint32_t flags = 0;
    // The four-byte state comes first in the animator's part, so the flags start 4 bytes in. They
    // are copied with memcpy because the offset need not be aligned.
    std::memcpy(&flags, test::contentsOf(stream).data() + BoatControl::RECORD_HEAD_BYTES + BoatEncoder::RECORD_BYTES + 4,
        sizeof flags);
    EXPECT_EQ(flags & BoatAnimator::FLAG_HAS_TARGET, 0u);
    EXPECT_EQ(readInto(test::contentsOf(stream)), bytes);
    EXPECT_EQ(controller->animator().target(), nullptr);
}

TEST_F(BoatRecordTest, EveryShortenedRecordIsRefused)
{
    const std::string bytes = swimmingRecord();
    // Stops one byte short of the full length, since the whole record is readable.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_LT(readInto(bytes.substr(0, cut)), 0) << cut << " of " << bytes.size() << " bytes";
}

TEST_F(BoatRecordTest, DamagedFieldsAreRefusedWithAMessage)
{
    const std::string bytes = swimmingRecord();
    const size_t handlers = static_cast<size_t>(handlersOffset());
    const size_t state = BoatControl::RECORD_HEAD_BYTES + BoatEncoder::RECORD_BYTES;
    const size_t targetKind = state + 8;

    // The first case replaces the 2 + 5 bytes of "moved", hence handlers + 7. Bytes 80 00 are the
    // length 128, low byte first, one over the limit; the explicit count of 2 keeps the zero byte
    // in the string.
    struct Case {
        std::string bytes;
        std::string message;
        const char* what;
    } cases[] = {
        {bytes.substr(0, handlers) + std::string("\x80\x00", 2) + std::string(128, 'h') + bytes.substr(handlers + 7),
            "Can't read boat event handler name: text of 128 characters is longer than 127",
            "a handler name of 128 characters"},
        {bytes, "Can't read boat animator record: invalid swim state 14", "a swim state past the last"},
        {bytes, "Can't create INVALID controller type 9", "an unknown target kind"},
    };
    // Four bytes are overwritten in place, so the record keeps its length and is refused for the
    // value, not for being short.
    cases[1].bytes.replace(state, 4, test::int32Bytes(14));
    cases[2].bytes.replace(targetKind, 4, test::int32Bytes(9));
    for (const Case& c : cases) {
        log->clear();
        EXPECT_EQ(readInto(c.bytes), -1) << c.what;
        const std::vector<std::string> logged = test::loggedTexts(log.get());
        EXPECT_FALSE(logged.empty()) << c.what;
        // EXPECT_FALSE does not end the test, so front() needs its own guard against an empty
        // list.
        if (!logged.empty()) {
            EXPECT_EQ(logged.front(), c.message) << c.what;
        }
    }
}

} // namespace
} // namespace kv
