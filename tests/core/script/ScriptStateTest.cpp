// The script-side record of a saved game: the trigger's handler names as a
// string pair, then the world's 24 event slots.
#include "core/log/Logger.h"
#include "core/script/FakeScriptHost.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/stream/MemoryStream.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kv {
namespace {

// Copies the value in the machine's own byte order, so the expected bytes follow the platform the
// test runs on.
std::string uint16Bytes(uint16_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// 24 empty world slots.
std::string emptySlots()
{
    // An empty slot is only its two-byte length of zero, so the whole block is 24 * 2 = 48 bytes.
    std::string bytes;
    for (int i = 0; i < EventSlots::SLOT_COUNT; ++i)
        bytes += uint16Bytes(0);
    return bytes;
}

// The members are built from top to bottom: the context needs the host, and engine is a reference
// into the context, so their order must stay.
struct StateFixture : testing::Test {
    ScopedLogger log;
    test::FakeScriptHost host;
    ScriptContext context{host};
    ScriptEngine& engine = context.engine();
};

TEST_F(StateFixture, RecordRoundTrips)
{
    ScriptPublished& published = context.published();
    published.trigger = {"onEnterRoom", "onLeaveRoom"};
    // Slot 6 lies in the middle and slot 23 is the last one, so a reader that loses its place or
    // stops one slot early is noticed.
    published.worldEvents[6] = "onAction";
    published.worldEvents[23] = "onScrollYLimitLeave";

    MemoryStream stream;
    const int32_t written = engine.saveState(stream);
    // The trigger names carry four-byte lengths, the slots two-byte ones. Slots 0 to 5 are empty
    // and take 6 * 2 = 12 zero bytes, and slots 7 to 22 take 16 * 2 = 32.
    const std::string expected = test::int32Bytes(11) + "onEnterRoom" + test::int32Bytes(11) + "onLeaveRoom" +
                                 std::string(12, '\0') + uint16Bytes(8) + "onAction" + std::string(32, '\0') +
                                 uint16Bytes(19) + "onScrollYLimitLeave";
    EXPECT_EQ(test::contentsOf(stream), expected);
    EXPECT_EQ(written, static_cast<int32_t>(expected.size()));

    // Loading into a second context ensures that the values come from the stream and not from what
    // the first context still holds. The stale name in slot 0 must be gone afterwards, although
    // the record only stores an empty slot there.
    ScriptContext other(host);
    other.published().worldEvents[0] = "stale";
    // Saving left the position at the end, so the stream is rewound before it is read.
    stream.setPosition(0);
    EXPECT_EQ(other.engine().loadState(stream), written);
    EXPECT_EQ(other.published().trigger.first, "onEnterRoom");
    EXPECT_EQ(other.published().trigger.second, "onLeaveRoom");
    EXPECT_EQ(other.published().worldEvents[0], "") << "reading empties every slot first";
    EXPECT_EQ(other.published().worldEvents[6], "onAction");
    EXPECT_EQ(other.published().worldEvents[23], "onScrollYLimitLeave");
}

TEST_F(StateFixture, MalformedRecordsAreRefused)
{
    // Raw record bytes with the result of loadState: -1 for a refused record, otherwise the number
    // of bytes read.
    struct Case {
        std::string bytes;
        int32_t expected;
        const char* message; // the logged error, "" for none
        const char* what;
    };
    const std::string longest(2047, 'n');
    // A length is checked against its range before the text is read: 2048 is refused even though
    // all 2048 characters follow. The last case sits on the limit and reads 2047 characters, two
    // four-byte lengths and 48 bytes of empty slots, 2103 in all.
    const Case cases[] = {
        {"", -1, "", "an empty stream passes on its end of data"},
        {test::int32Bytes(3).substr(0, 2), -1, "Saved text length cut short (2 of 4 bytes)", "a length cut short"},
        {test::int32Bytes(-5), -1, "Saved text length -5 is out of range (0 to 2047)", "a negative length"},
        {test::int32Bytes(2048) + std::string(2048, 'n'), -1, "Saved text length 2048 is out of range (0 to 2047)",
         "a length above 2,047"},
        {test::int32Bytes(10) + "abc", -1, "Saved text cut short (3 of 10 bytes)", "a text longer than the data"},
        {test::int32Bytes(0) + test::int32Bytes(0x7FFFFFFF), -1, "Saved text length 2147483647 is out of range (0 to 2047)",
         "a hostile second length"},
        {test::int32Bytes(0) + test::int32Bytes(0) + uint16Bytes(300) + "short", -1,
         "World event slot name cut short (5 of 300 bytes)", "a slot longer than the data"},
        {test::int32Bytes(0) + test::int32Bytes(0) + uint16Bytes(0) + "x", -1, "World event slot cut short",
         "slots cut short"},
        {test::int32Bytes(2047) + longest + test::int32Bytes(0) + emptySlots(), 2047 + 8 + 48, "", "the longest text"},
    };
    for (const Case& c : cases) {
        // Remembers where this case starts in the shared log; without it, a case that logs nothing
        // would be credited with the message of the case before.
        const int32_t first = log->recordCount();
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        EXPECT_EQ(engine.loadState(stream), c.expected) << c.what;
        const std::string logged = log->recordCount() > first ? log->lastText() : "";
        EXPECT_EQ(logged, c.message) << c.what;
    }
}

TEST_F(StateFixture, WritesStopAtTheFirstFailure)
{
    context.published().trigger = {"a", "b"};
    // Two writes pass, the length and the text of "a", and the third one fails. saveState hands
    // back the stream's own code, -7, and writes nothing more.
    test::FailingStream failing(2, -7);
    EXPECT_EQ(engine.saveState(failing), -7);
    EXPECT_EQ(failing.contents(), test::int32Bytes(1) + "a");

    // The trigger pair takes four writes, a length and a text for each name, so this failure falls
    // on the world slots.
    test::FailingStream slotsFail(4, -3);
    EXPECT_EQ(engine.saveState(slotsFail), -3);

    // The same rule for reading: the record is valid, and the stream's code comes back from
    // loadState unchanged.
    test::FailingStream readFails(test::int32Bytes(1) + "a" + test::int32Bytes(1) + "b" + emptySlots(), 3, -9);
    EXPECT_EQ(engine.loadState(readFails), -9);

    // One character above the limit of 2047 that loading accepts, so a record that could not be
    // read back is not written either.
    context.published().trigger.first.assign(2048, 'x');
    MemoryStream stream;
    EXPECT_EQ(engine.saveState(stream), -1);
    EXPECT_EQ(stream.size(), 0) << "an over-long text is refused before anything is written";
}

} // namespace
} // namespace kv
