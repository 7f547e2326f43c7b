/*
 * Checks the save file format by writing a sample, reading it back and then damaging the bytes. A
 * file holds a JPEG of J bytes, a magic and the game time, the packed state, the display name in
 * UTF-16 and a 20-byte footer. The footer gives J and the name length N, so both the reader and
 * these tests find the parts from the end of the file. The failure tests make streams stop after a
 * number of calls or corrupt a valid file, and they expect a refusal together with a logged error.
 */
#include "core/session/SaveFile.h"

#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/FailingStream.h"
#include "core/session/SaveSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace kv {
namespace {

using test::contentsOf;
using test::memoryStreamOf;
using test::putU32At;
using test::saveFileBytes;
using test::SaveSample;
using test::u32At;

// Where the writer put things, read back from its own output.
struct Layout {
    int32_t size = 0;
    int32_t imageSize = 0; // J
    int32_t nameUnits = 0; // N
    // The magic takes 4 bytes and the game time 8, so with J = 1000 the packed state starts at
    // offset 1012.
    int32_t state() const { return imageSize + 12; }
};

// Works back from the end, where five 4-byte fields stand in the order N, name magic, header
// magic, J, header magic. The bytes must hold at least those 20, or the unsigned offsets wrap
// around.
Layout layoutOf(const std::string& bytes)
{
    Layout layout;
    layout.size = static_cast<int32_t>(bytes.size());
    layout.imageSize = static_cast<int32_t>(u32At(bytes, bytes.size() - 8));
    layout.nameUnits = static_cast<int32_t>(u32At(bytes, bytes.size() - 20));
    return layout;
}

bool anyErrorLogged(Logger& log)
{
    for (int32_t i = 0; i < log.recordCount(); ++i)
        if (log.record(i).kind == LOG_ERROR || log.record(i).kind == LOG_SYSERROR)
            return true;
    return false;
}

struct ReadBack {
    bool ok = false;
    SaveHeader header;
    MemoryStream state;
    // Preset so that a test can tell a name read from the file from one the reader left alone.
    std::u16string name = u"file name";
};

ReadBack readBack(const std::string& bytes)
{
    ReadBack result;
    MemoryStream file = memoryStreamOf(bytes);
    result.ok = SaveFile::readSave(file, result.header, result.state, &result.name);
    return result;
}

class SaveFileTest : public ::testing::Test {
protected:
    // The three members must stay in this order: each initialiser uses the one before it, and C++
    // runs them in order of declaration.
    SaveSample sample;
    std::string bytes = saveFileBytes(sample);
    Layout layout = layoutOf(bytes);
};

TEST_F(SaveFileTest, WritesTheScreenshotStateAndFooterInTheirPlaces)
{
    ASSERT_FALSE(bytes.empty());
    // char may be signed, in which case 0xFF would compare as -1; the cast makes the byte values
    // comparable.
    const auto u8 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    // Any image viewer opens it: a complete JPEG first.
    EXPECT_EQ(u8(0), 0xFF);
    EXPECT_EQ(u8(1), 0xD8);
    // A JPEG ends with the marker FF D9, so finding it in the last two of the J bytes shows that J
    // covers the image exactly.
    EXPECT_EQ(u8(static_cast<size_t>(layout.imageSize) - 2), 0xFF);
    EXPECT_EQ(u8(static_cast<size_t>(layout.imageSize) - 1), 0xD9);

    const size_t end = bytes.size();
    EXPECT_EQ(u32At(bytes, static_cast<size_t>(layout.imageSize)), SAVE_HEADER_MAGIC);
    double gameTime = 0;
    // Copied instead of read through a pointer, because offset J + 4 need not be aligned for a
    // double.
    std::memcpy(&gameTime, bytes.data() + layout.imageSize + 4, sizeof gameTime);
    EXPECT_EQ(gameTime, sample.gameTime);
    EXPECT_EQ(static_cast<uint8_t>(bytes[static_cast<size_t>(layout.state())]), 1) << "a zlib packed block";
    EXPECT_EQ(layout.nameUnits, static_cast<int32_t>(sample.displayName.size()));
    EXPECT_EQ(u32At(bytes, end - 16), SAVE_NAME_MAGIC);
    EXPECT_EQ(u32At(bytes, end - 12), SAVE_HEADER_MAGIC);
    EXPECT_EQ(u32At(bytes, end - 4), SAVE_HEADER_MAGIC);
    // The name sits directly before the footer with two bytes to a unit: three units would start
    // at end - 26. The zero after 'L' shows that the low byte is stored first.
    const size_t nameStart = end - 20 - 2 * sample.displayName.size();
    EXPECT_EQ(bytes[nameStart], 'L');
    EXPECT_EQ(bytes[nameStart + 1], '\0');
}

TEST_F(SaveFileTest, ReadsBackWhatWasWritten)
{
    ScopedLogger log;
    ReadBack back = readBack(bytes);
    ASSERT_TRUE(back.ok) << log->lastText();
    EXPECT_EQ(back.header.imageSize, layout.imageSize);
    EXPECT_EQ(back.header.magic, SAVE_HEADER_MAGIC);
    EXPECT_EQ(back.header.gameTime, sample.gameTime);
    EXPECT_EQ(contentsOf(back.state), sample.state);
    // The state comes back rewound, so its consumer can start reading at once.
    EXPECT_EQ(back.state.tell(), 0);
    EXPECT_EQ(back.name, sample.displayName);
    ASSERT_EQ(back.header.image.width(), sample.width);
    ASSERT_EQ(back.header.image.height(), sample.height);
    // JPEG loses detail, so the pixels are compared by their mean difference and not for equality.
    const test::Bytes original = test::patternPixels(sample.width, sample.height, 3);
    EXPECT_LT(test::meanDifference(test::pixelsOf(back.header.image), original), 8.0);
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(SaveFileTest, ReadHeaderStopsAtTheState)
{
    MemoryStream file = memoryStreamOf(bytes);
    SaveHeader header;
    // The return value and the stream position agree on J + 12, the point from which the packed
    // state is read.
    EXPECT_EQ(SaveFile::readHeader(file, header), layout.state());
    EXPECT_EQ(file.tell(), layout.state());
    EXPECT_EQ(header.gameTime, sample.gameTime);
}

TEST(SaveFile, DisplayNamesRoundTripAndLongOnesAreCut)
{
    // One character outside the basic plane, which takes two UTF-16 units. After 510 letters it
    // would end at unit 512, one over the limit of 511; cutting between its halves would leave an
    // invalid text, so the whole pair goes and 510 units remain.
    const std::u16string pair = u"\U0001F600";
    struct Case {
        const char* what;
        std::u16string written;
        std::u16string read;
    };
    const Case cases[] = {
        {"one letter", u"a", u"a"},
        {"Cyrillic", u"Маяк, вечер", u"Маяк, вечер"},
        {"a surrogate pair", u"smile " + pair, u"smile " + pair},
        {"511 units", std::u16string(511, u'x'), std::u16string(511, u'x')},
        {"600 units", std::u16string(600, u'x'), std::u16string(511, u'x')},
        {"a pair across the cut", std::u16string(510, u'x') + pair, std::u16string(510, u'x')},
    };
    for (const Case& c : cases) {
        SaveSample sample;
        sample.displayName = c.written;
        const std::string bytes = saveFileBytes(sample);
        ASSERT_FALSE(bytes.empty()) << c.what;
        EXPECT_EQ(readBack(bytes).name, c.read) << c.what;
    }
}

TEST(SaveFile, AFooterWithoutANameKeepsTheGivenNameAndStillLoads)
{
    const SaveSample sample;
    std::string bytes = saveFileBytes(sample);
    // Changes one byte of the name magic and leaves both header magics intact. The footer is then
    // accepted as one without a name, and the caller's own name stays in place.
    bytes[bytes.size() - 16] ^= 0x01;
    MemoryStream file = memoryStreamOf(bytes);
    std::u16string name = u"save1";
    EXPECT_TRUE(SaveFile::checkFooter(file, name));
    EXPECT_EQ(name, u"save1");
    ReadBack back = readBack(bytes);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.name, u"file name");
    EXPECT_EQ(contentsOf(back.state), sample.state);
}

TEST(SaveFile, RefusesToWriteWithoutPixelsOrName)
{
    ScopedLogger log;
    SaveHeader header;
    MemoryStream out;
    // Without pixels the writer gives up before its first write, which is why the stream must
    // still be empty.
    EXPECT_EQ(SaveFile::writeSave(out, header, memoryStreamOf("state"), u"name"), SAVE_WRITE_HEADER_FAILED);
    EXPECT_EQ(log->lastText(), "Screen shot is invalid. Need insert invalid image");
    EXPECT_EQ(out.size(), 0);

    header.image = test::imageOf(8, 8, 3, test::patternPixels(8, 8, 3));
    EXPECT_EQ(SaveFile::writeSave(out, header, memoryStreamOf("state"), u""), SAVE_WRITE_FOOTER_FAILED);
    EXPECT_EQ(log->lastText(), "Can't write save game footer: localized name empty");
}

TEST(SaveFile, EveryFailedOrShortWriteIsReportedAtItsStep)
{
    // Writes: JPEG, magic, game time, block header, block payload, name,
    // then the five footer fields.
    const std::u16string name = u"abc";
    // Six writes come before the footer fields, so 6 + 4 = 10 good calls lose only the last field
    // and 6 + 5 = 11 let the whole save through.
    const int32_t footerStart = 6;
    struct Case {
        int32_t goodCalls;
        SaveWriteResult expected;
    };
    const Case cases[] = {{0, SAVE_WRITE_HEADER_FAILED}, {1, SAVE_WRITE_HEADER_FAILED},
                          {2, SAVE_WRITE_HEADER_FAILED}, {3, SAVE_WRITE_STATE_FAILED},
                          {4, SAVE_WRITE_STATE_FAILED},  {5, SAVE_WRITE_FOOTER_FAILED},
                          {footerStart + 4, SAVE_WRITE_FOOTER_FAILED}, {footerStart + 5, SAVE_WRITE_OK}};
    // The stream answers the failing call with a negative error or with zero bytes written; the
    // writer must treat both as a failure.
    for (const int32_t failure : {-5, 0}) {
        for (const Case& c : cases) {
            ScopedLogger log;
            SaveHeader header;
            header.image = test::imageOf(8, 8, 3, test::patternPixels(8, 8, 3));
            test::FailingStream out(c.goodCalls, failure);
            EXPECT_EQ(SaveFile::writeSave(out, header, memoryStreamOf(test::compressible(300)), name), c.expected)
                << c.goodCalls << " good writes, then " << failure;
            EXPECT_EQ(c.expected == SAVE_WRITE_OK, !anyErrorLogged(log.get())) << c.goodCalls;
        }
    }
}

// A corruption of the writer's output and the error it must be refused with.
struct Corruption {
    const char* what;
    // Both functions get the layout of the undamaged file, because the sizes read from the changed
    // bytes may be the very ones that were corrupted.
    std::function<void(std::string& bytes, const Layout& layout)> apply;
    std::function<std::string(const Layout& layout)> message;
};

// A negative value is stored as its two's complement bits, so -1 becomes four bytes of FF.
void setI32At(std::string& bytes, int64_t offset, int32_t value)
{
    putU32At(bytes, static_cast<size_t>(offset), static_cast<uint32_t>(value));
}

// The parameter is unsigned so that 0xFFFFFFFF is printed as 4294967295, as the reader reports it,
// and not as -1.
std::string tooLarge(uint32_t claimed)
{
    return "Packed data claims " + std::to_string(claimed) + " unpacked bytes, more than the limit of " +
           std::to_string(SAVE_MAX_STATE_SIZE);
}

std::string badImageSize(int32_t j, const Layout& l)
{
    return "Save file footer gives an image of " + std::to_string(j) + " bytes in a file of " + std::to_string(l.size);
}

// Each entry is aimed at one check of the reader. The image must leave room for 12 header and 20
// footer bytes, so in a file of 2000 bytes a J of 1968 is the last that fits and size - 31 = 1969
// is refused. A J of 0 passes that check and fails on the magic, because the file starts with the
// JPEG.
const Corruption CORRUPTIONS[] = {
    {"cut to 1,023 bytes", [](std::string& b, const Layout&) { b.resize(1023); },
     [](const Layout&) { return std::string("Save file of 1023 bytes is too short (at least 1024)"); }},
    {"outer footer magic", [](std::string& b, const Layout&) { b[b.size() - 1] ^= 0x40; },
     [](const Layout&) { return std::string("Save file footer has no valid magic"); }},
    {"inner footer magic", [](std::string& b, const Layout&) { b[b.size() - 12] ^= 0x01; },
     [](const Layout&) { return std::string("Save file footer has no valid magic"); }},
    {"header magic behind the image", [](std::string& b, const Layout& l) { b[static_cast<size_t>(l.imageSize) + 3] ^= 0x10; },
     [](const Layout& l) {
         return "Save file has no header magic behind its image of " + std::to_string(l.imageSize) + " bytes";
     }},
    {"J negative", [](std::string& b, const Layout&) { setI32At(b, b.size() - 8, -1); },
     [](const Layout& l) { return badImageSize(-1, l); }},
    {"J one past the last that fits",
     [](std::string& b, const Layout& l) { setI32At(b, b.size() - 8, l.size - 31); },
     [](const Layout& l) { return badImageSize(l.size - 31, l); }},
    {"J huge", [](std::string& b, const Layout&) { setI32At(b, b.size() - 8, INT32_MAX); },
     [](const Layout& l) { return badImageSize(INT32_MAX, l); }},
    {"J zero", [](std::string& b, const Layout&) { setI32At(b, b.size() - 8, 0); },
     [](const Layout&) { return std::string("Save file has no header magic behind its image of 0 bytes"); }},
    {"N negative", [](std::string& b, const Layout&) { setI32At(b, b.size() - 20, -1); },
     [](const Layout&) { return std::string("Save file name length -1 is outside 0..511"); }},
    {"N 512", [](std::string& b, const Layout&) { setI32At(b, b.size() - 20, 512); },
     [](const Layout&) { return std::string("Save file name length 512 is outside 0..511"); }},
    {"N huge", [](std::string& b, const Layout&) { setI32At(b, b.size() - 20, INT32_MAX); },
     [](const Layout&) { return "Save file name length " + std::to_string(INT32_MAX) + " is outside 0..511"; }},
    {"name reaching into the header",
     [](std::string& b, const Layout& l) { setI32At(b, b.size() - 20, (l.size - 20 - l.state()) / 2 + 1); },
     [](const Layout& l) {
         // One unit more than fits between the start of the state and the footer. With a size of
         // 2000 and the state at 1012 there are 968 bytes, room for 484 units, so 485 overlaps.
         return "Save file name of " + std::to_string((l.size - 20 - l.state()) / 2 + 1) +
                " characters overlaps the save file header";
     }},
    {"screenshot not an image", [](std::string& b, const Layout&) { std::fill_n(b.begin(), 4, 'X'); },
     [](const Layout& l) {
         return "Can't decode the screen shot of a save file (" + std::to_string(l.imageSize) + " bytes)";
     }},
    {"packed block stores more than the file",
     [](std::string& b, const Layout& l) { putU32At(b, static_cast<size_t>(l.state()) + 1, 0xFFFFFFFF); },
     [](const Layout& l) {
         // A packed block starts with a kind byte, the stored size at offset 1 and the unpacked
         // size at offset 5, so its payload begins at offset 9. With size 2000, N = 10 and the
         // state at 1012, 2000 - 20 - 20 - 1012 - 9 = 939 bytes are left for it.
         return "Packed block stores 4294967295 bytes but only " +
                std::to_string(l.size - 20 - 2 * l.nameUnits - l.state() - 9) + " follow its header";
     }},
    {"state just over the cap",
     [](std::string& b, const Layout& l) { putU32At(b, static_cast<size_t>(l.state()) + 5, SAVE_MAX_STATE_SIZE + 1); },
     [](const Layout&) { return tooLarge(SAVE_MAX_STATE_SIZE + 1); }},
    {"state of 4 GiB",
     [](std::string& b, const Layout& l) { putU32At(b, static_cast<size_t>(l.state()) + 5, 0xFFFFFFFF); },
     [](const Layout&) { return tooLarge(0xFFFFFFFF); }},
    {"state smaller than it unpacks",
     [](std::string& b, const Layout& l) { putU32At(b, static_cast<size_t>(l.state()) + 5, 1); },
     [](const Layout&) { return std::string("Can't decompress memory stream data"); }},
    {"packed payload damaged",
     [](std::string& b, const Layout& l) { b[static_cast<size_t>(l.state()) + 20] ^= 0x5A; },
     [](const Layout&) { return std::string("Can't decompress memory stream data"); }},
};

TEST(SaveFile, ATinySaveIsPaddedSoThatReadersTakeIt)
{
    ScopedLogger log;
    // One pixel, no state and a one-letter name make a very small save. The reader refuses files
    // under 1024 bytes, so the writer has to bring even this one up to that size.
    const std::string tiny = saveFileBytes(SaveSample{1, 1, std::string(), std::u16string(1, u'a'), 2.5});
    ASSERT_FALSE(tiny.empty());
    EXPECT_GE(tiny.size(), static_cast<size_t>(SAVE_MIN_FILE_SIZE));
    ReadBack back = readBack(tiny);
    EXPECT_TRUE(back.ok) << "a save the game wrote must load again";
    EXPECT_EQ(back.name, u"a");
    EXPECT_EQ(back.header.image.width(), 1);
    EXPECT_DOUBLE_EQ(back.header.gameTime, 2.5);
}

TEST(SaveFile, MalformedFilesAreRefusedWithALoggedError)
{
    const std::string valid = saveFileBytes(SaveSample());
    const Layout layout = layoutOf(valid);
    // A name length above the limit is refused by the range check, so a larger sample would make
    // the overlap case fail with the wrong message.
    ASSERT_LE((layout.size - 20 - layout.state()) / 2 + 1, SAVE_MAX_NAME_UNITS) << "sample too large for a case";
    for (const Corruption& c : CORRUPTIONS) {
        ScopedLogger log;
        std::string bytes = valid;
        c.apply(bytes, layout);
        const std::string expected = c.message(layout);
        ReadBack back = readBack(bytes);
        EXPECT_FALSE(back.ok) << c.what;
        // A refused file must leave no partly unpacked state behind for a caller to use.
        EXPECT_EQ(back.state.size(), 0) << c.what;
        // The whole log is searched, since the reader may add further lines after the one that
        // names the exact cause.
        bool found = false;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            found = found || log->record(i).text.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": expected \"" << expected << "\", last was \"" << log->lastText() << "\"";
    }
}

TEST(SaveFile, EveryTruncationIsRefused)
{
    const std::string valid = saveFileBytes(SaveSample());
    // Stops one byte short of the full file, which is valid. Cuts below 1024 bytes are too short
    // in any case; longer ones no longer end in the footer.
    for (size_t length = 0; length < valid.size(); ++length) {
        ScopedLogger log;
        const std::string cut = valid.substr(0, length);
        MemoryStream file = memoryStreamOf(cut);
        std::u16string name = u"kept";
        EXPECT_FALSE(SaveFile::checkFooter(file, name)) << length;
        EXPECT_EQ(name, u"kept");
        EXPECT_FALSE(readBack(cut).ok) << length;
        EXPECT_TRUE(anyErrorLogged(log.get())) << length;
    }
}

TEST(SaveFile, BitFlipsAnywhereAreReadOrRefusedWithALoggedError)
{
    const std::string valid = saveFileBytes(SaveSample());
    for (size_t at = 0; at < valid.size(); ++at) {
        ScopedLogger log;
        std::string bytes = valid;
        // One bit per byte is flipped, and which one changes with the position: at 10 it is bit 2,
        // a mask of 4. A flip in the pixels or the name can leave a readable file, so success is
        // allowed and only a silent refusal is an error.
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (at % 8)));
        const ReadBack back = readBack(bytes);
        if (!back.ok) {
            EXPECT_TRUE(anyErrorLogged(log.get())) << "flip at " << at;
        }
    }
}

TEST(SaveFile, ReadsFromAnyStreamNotOnlyMemory)
{
    const SaveSample sample;
    const std::string bytes = saveFileBytes(sample);
    // With INT32_MAX good calls this stream does not fail in practice; it only shows that reading
    // does not depend on a MemoryStream.
    test::FailingStream file(bytes, INT32_MAX, -1);
    SaveHeader header;
    MemoryStream state;
    ASSERT_TRUE(SaveFile::readSave(file, header, state));
    EXPECT_EQ(contentsOf(state), sample.state);

    ScopedLogger log;
    // Fails after three calls. The state still holds the content of the successful read above, so
    // its size of 0 at the end proves that a failed read clears it.
    test::FailingStream failing(bytes, 3, -1);
    EXPECT_FALSE(SaveFile::readSave(failing, header, state));
    EXPECT_TRUE(anyErrorLogged(log.get()));
    EXPECT_EQ(state.size(), 0);
}

} // namespace
} // namespace kv
