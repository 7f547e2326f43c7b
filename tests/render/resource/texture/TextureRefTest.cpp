// Texture references over packed texture files: the candidate names of
// qualities, variants and frames, attaching and detaching on the handlers,
// the stored record and its damaged forms, and the report of a reference
// that goes still attached.
#include "core/stream/MemoryStream.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <cstring>

namespace kv {
namespace {

using namespace platform;

// Takes texture references through their life: setup() gives the name, allocate() or a handler's
// attach() fills the slots, and release() or detach() empties them. Textures are added with dds()
// before open(), and results are read from the handlers' reference counts and usage and from the
// last line logged. Handlers stay with the manager, so a test can look at one after its reference
// has let go. The record test needs no manager: it writes records, changes single fields and reads
// the bytes back.
class TextureRefTest : public test::TextureManagerFixture {};

TEST_F(TextureRefTest, CandidatesTryTheQualityAndVariantBeforeTheirFallbacks)
{
    for (const char* name : {"card-m03-high", "card-m03", "card-high", "card", "wall-m03", "wall-high", "pic-high",
             "pic-low", "solo"})
        dds(name);
    ASSERT_TRUE(open());
    struct Case {
        const char* base;
        int32_t quality;
        int32_t variant;
        const char* attached; // "" when nothing is
    };
    // The files present decide how far each base falls back. "card" has all four names and takes
    // the one with both suffixes; "wall" shows that the variant alone is tried before the quality
    // alone; "solo" is found by its plain name. "pic" has only -high and -low, so quality 1, which
    // takes neither, finds nothing.
    const Case cases[] = {
        {"card", 2, 3, "card-m03-high"},
        {"wall", 2, 3, "wall-m03"},
        {"pic", 2, 3, "pic-high"},
        {"solo", 2, 3, "solo"},
        {"pic", 1, 0, ""},
        {"solo", 1, 0, "solo"},
        {"pic", 0, 0, "pic-low"},
        {"nothing", 2, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + std::to_string(c.quality) + " " + std::to_string(c.variant));
        TextureRef reference;
        reference.setup(c.base, TextureRef::KIND_2D, 1, 1, 0);
        EXPECT_EQ(reference.allocate(*textures, c.quality, c.variant, 0, true, false), *c.attached != '\0');
        EXPECT_EQ(reference.handler() ? reference.handler()->name() : "", c.attached);
        if (*c.attached == '\0') {
            EXPECT_EQ(game.log->lastText(), " Cannot allocate  texture [" + std::string(c.base) + "]: Not found");
        }
        reference.release(false);
    }
    TextureRef reference;
    reference.setup("card", TextureRef::KIND_2D, 1, 1, 0);
    // Quality 3 is refused with its own message instead of falling back to the plain "card", which
    // exists.
    EXPECT_FALSE(reference.allocate(*textures, 3, 0, 0, true, false));
    EXPECT_EQ(game.log->lastText(), "Invalid texture quality value");
}

TEST_F(TextureRefTest, AnAnimationTakesTheNumberedFramesUpToTheFirstGap)
{
    dds("flame0000");
    dds("flame0001");
    // There is no flame0002, so the search ends at 0001 and this file is not taken.
    dds("flame0003");
    ASSERT_TRUE(open());
    TextureRef flame;
    flame.setup("Flame", TextureRef::KIND_2D, 1, 1, 0);
    EXPECT_EQ(flame.name(), "flame");
    ASSERT_TRUE(flame.allocate(*textures, 1, 0, TextureRef::ALLOCATE_ANIMATED, true, false));
    EXPECT_EQ(flame.handler()->name(), "flame0000");
    // Frame 0 is the handler itself and is not repeated in frames(), so two frames found make one
    // entry.
    ASSERT_EQ(flame.frames().size(), 1u);
    EXPECT_EQ(flame.frames()[0]->name(), "flame0001");
    // Frame n is frames()[n - 1], since frame 0 is handler().
    flame.setCurrentFrame(1);
    EXPECT_EQ(flame.currentHandler(), flame.frames()[0]);
    flame.setCurrentFrame(2);
    EXPECT_EQ(flame.currentHandler(), nullptr) << "a frame past the end selects none";
    // Fetched before release() empties frames(); the handler outlives the reference, so its count
    // can still be read.
    const DXTextureHandler* frame1 = flame.frames()[0];
    flame.release(false);
    EXPECT_EQ(frame1->referenceCount(), 0);
    EXPECT_TRUE(flame.frames().empty());
    EXPECT_EQ(flame.currentFrame(), 0);

    TextureRef none;
    none.setup("smoke", TextureRef::KIND_2D, 1, 1, 0);
    EXPECT_FALSE(none.allocate(*textures, 1, 0, TextureRef::ALLOCATE_ANIMATED, true, false));
    EXPECT_EQ(game.log->lastText(), " Cannot allocate animated texture [smoke]: Not found");
    game.log->clear();
    // The last argument silences the report and not the failure: the call still returns false.
    EXPECT_FALSE(none.allocate(*textures, 1, 0, TextureRef::ALLOCATE_ANIMATED, true, true));
    EXPECT_EQ(game.log->recordCount(), 0) << "quiet";
}

TEST_F(TextureRefTest, SlotsHoldOneHandlerAndTheFirstReferenceSetsTheUsage)
{
    dds("stone");
    dds("brick");
    ASSERT_TRUE(open());
    DXTextureHandler* stone = textures->find("stone", TEXTURE_FIND_AUTOMATIC);
    DXTextureHandler* brick = textures->find("brick", TEXTURE_FIND_AUTOMATIC);
    TextureRef first;
    first.setup("stone", TextureRef::KIND_2D, 1, 1, 0);
    // The second argument is the usage and the third the slot, where 0 is the one handler()
    // returns.
    ASSERT_TRUE(stone->attach(first, DXTextureHandler::USAGE_NO_MIP_FILTER, 0, false));
    EXPECT_EQ(stone->textureType(), TEXTURE_TYPE_2D);
    EXPECT_EQ(stone->usageFlags(), DXTextureHandler::USAGE_NO_MIP_FILTER);

    // Slot 0 of the reference is taken by stone, so brick is refused. Its count must stay 0,
    // because no detach would follow to lower it again.
    EXPECT_FALSE(brick->attach(first, 0, 0, false));
    EXPECT_EQ(game.log->lastText(), " Texture [stone] already allocated. Possible reference overload");
    EXPECT_EQ(brick->referenceCount(), 0);
    EXPECT_EQ(first.handler(), stone);

    TextureRef second;
    second.setup("stone", TextureRef::KIND_CUBE, 1, 1, 0);
    // The handler already has a reference, so neither the usage nor the cube kind of this one
    // changes it.
    ASSERT_TRUE(stone->attach(second, DXTextureHandler::USAGE_UNCOMPRESSED, 0, false));
    EXPECT_EQ(stone->referenceCount(), 2);
    EXPECT_EQ(stone->usageFlags(), DXTextureHandler::USAGE_NO_MIP_FILTER) << "a later reference adds no usage";
    EXPECT_EQ(stone->textureType(), TEXTURE_TYPE_2D) << "the first reference decided the type";

    // Frame slots grow as they are filled; a negative index is the current frame.
    first.setCurrentFrame(3);
    ASSERT_TRUE(brick->attach(first, 0, -1, false));
    EXPECT_EQ(first.frames(), (std::vector<DXTextureHandler*> {nullptr, nullptr, brick}));

    // Slot 0 holds stone, so brick may not empty it, even though the same reference holds brick in
    // slot 3.
    EXPECT_FALSE(brick->detach(0, first, false));
    EXPECT_EQ(game.log->lastText(), "Texture [stone] not attached to [brick]");
    EXPECT_EQ(brick->referenceCount(), 1);
    EXPECT_TRUE(brick->detach(3, first, true));
    EXPECT_EQ(brick->referenceCount(), 0);
    EXPECT_EQ(brick->texture(), nullptr) << "the last detach with unload releases the texture";
    EXPECT_TRUE(stone->detach(0, second, false));
    EXPECT_EQ(stone->referenceCount(), 1);
    EXPECT_NE(stone->texture(), nullptr);
    first.release(false);
    EXPECT_EQ(stone->referenceCount(), 0);
    EXPECT_NE(stone->texture(), nullptr) << "without unload the texture stays for the cache";
}

TEST_F(TextureRefTest, ASecondAllocationIsReportedAndKeepsTheFirstHandler)
{
    dds("lamp");
    ASSERT_TRUE(open());
    TextureRef lamp;
    lamp.setup("lamp", TextureRef::KIND_2D, 1, 1, 0);
    ASSERT_TRUE(lamp.allocateDefault(*textures, 0, false));
    const DXTextureHandler* handler = lamp.handler();
    // Returns true although nothing new is attached, because the reference already has its
    // handler. The count stays at 1, so the one release() below balances it.
    EXPECT_TRUE(lamp.allocateDefault(*textures, 0, false));
    EXPECT_TRUE(logged(" Try to allocate texture [lamp] twice"));
    EXPECT_EQ(lamp.handler(), handler);
    EXPECT_EQ(handler->referenceCount(), 1);
    lamp.release(false);
}

TEST_F(TextureRefTest, AReferenceThatNamesNothingAllocatesAndReleasesAsANoOp)
{
    ASSERT_TRUE(open());
    // Without setup() the name is empty, and allocate() treats that as nothing to do and not as a
    // failure.
    TextureRef empty;
    EXPECT_TRUE(empty.allocate(*textures, 1, 0, 0, true, false));
    EXPECT_FALSE(textures->attachByName(empty, 0, "anything", 0));
    empty.release(true);
    EXPECT_EQ(empty.handler(), nullptr);
    EXPECT_EQ(textures->handlerCount(), 0);
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST_F(TextureRefTest, ReleaseLeavesTheLookedUpNameInTheName)
{
    dds("door_open");
    ASSERT_TRUE(open());
    TextureRef door;
    door.setup("door", TextureRef::KIND_2D, 1, 1, 0);
    // Only door_open exists, so the allocation can succeed only if this file name, and not "door",
    // is looked up.
    door.setFileName("door_open");
    ASSERT_TRUE(door.allocate(*textures, 1, 0, 0, true, false));
    door.release(false);
    EXPECT_EQ(door.name(), "door_open");
}

TEST_F(TextureRefTest, AReferenceGoingStillAttachedIsReportedUnlessReportsAreSilenced)
{
    dds("leak");
    ASSERT_TRUE(open());
    const DXTextureHandler* handler = textures->find("leak", TEXTURE_FIND_AUTOMATIC);
    {
        TextureRef reference;
        reference.setup("leak", TextureRef::KIND_2D, 1, 1, 0);
        ASSERT_TRUE(reference.allocate(*textures, 1, 0, 0, true, false));
    }
    // The destructor does more than report: it also releases the reference, which is why the count
    // returns to 0.
    EXPECT_EQ(game.log->lastText(), "Unreleased texture handler to [leak]. re-Call release from destructor");
    EXPECT_EQ(handler->referenceCount(), 0);
    game.log->clear();
    stateFlags = ResourceContext::STATE_QUIET_RELEASE;
    {
        TextureRef reference;
        reference.setup("leak", TextureRef::KIND_2D, 1, 1, 0);
        ASSERT_TRUE(reference.allocate(*textures, 1, 0, 0, true, false));
    }
    EXPECT_EQ(game.log->recordCount(), 0);
}

// A stored record as our writer makes it: the presence byte, then writeData.
std::string storedRecord(const std::string& name, int32_t kind = 0)
{
    TextureRef reference;
    reference.setup(name, kind, 3, 1, 1);
    MemoryStream out;
    // writeData() leaves out the presence byte that read() expects first, so it is written by
    // hand.
    const uint8_t present = 1;
    EXPECT_EQ(out.writeValue(present), 1);
    EXPECT_GT(reference.writeData(out), 0);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

// The record with a 32-bit field at `offset` replaced.
std::string withField(std::string record, size_t offset, int32_t value)
{
    // Copied bytewise because the offsets used, 1 and 14, are not aligned for an int32_t. The
    // record must reach at least four bytes past the offset.
    std::memcpy(record.data() + offset, &value, sizeof(value));
    return record;
}

constexpr size_t KIND_OFFSET = 1;
// Nine bytes lie between the end of the 32-bit kind and this length, which takes bytes 14 to 17.
constexpr size_t LENGTH_OFFSET = 14;
constexpr size_t NAME_OFFSET = 18;

TEST_F(TextureRefTest, StoredRecordsReadBackAndDamagedOnesAreRefusedWithinTheirBytes)
{
    ScopedLogger log;
    const std::string good = storedRecord("Mossy_Wall");
    // Ten characters and a terminator make 11 bytes of name, so the whole record is 29 bytes long.
    ASSERT_EQ(good.size(), NAME_OFFSET + 11);
    // The length now says 4 and the record is cut after "moss", leaving no zero byte to stop at,
    // so the reader has to go by the length.
    std::string unterminated = withField(good, LENGTH_OFFSET, 4);
    unterminated.resize(NAME_OFFSET + 4);
    struct Case {
        std::string bytes;
        int32_t result;
        const char* name;   // after the read
        const char* logged; // the last line, "" for none
        const char* what;
    };
    // An empty name has a code of its own, while a length of 0 makes the record broken. Lengths of
    // 129 and 0x7FFFFFFF announce far more than the 11 bytes that follow. The two cut records end
    // after 3 of the 11 name bytes, and 2 bytes past the kind.
    const Case cases[] = {
        {good, static_cast<int32_t>(good.size()), "mossy_wall", "", "a record our writer made"},
        {std::string(1, '\0'), 1, "", "", "not present: the presence byte alone"},
        {withField(good, KIND_OFFSET, 3), TextureRef::READ_BROKEN, "", "Texture handler format broken", "kind 3"},
        {withField(good, KIND_OFFSET, -1), TextureRef::READ_BROKEN, "", "Texture handler format broken", "kind -1"},
        {storedRecord(""), TextureRef::READ_EMPTY_NAME, "", " Found empty texture handler!!!", "an empty name"},
        {withField(good, LENGTH_OFFSET, 0), TextureRef::READ_BROKEN, "", "Texture handler format broken", "L 0"},
        {withField(good, LENGTH_OFFSET, -8), TextureRef::READ_BROKEN, "", "Texture handler format broken", "L < 0"},
        {withField(good, LENGTH_OFFSET, 129), TextureRef::READ_BROKEN, "", "Texture handler format broken",
            "L above the buffer"},
        {withField(good, LENGTH_OFFSET, 0x7FFFFFFF), TextureRef::READ_BROKEN, "", "Texture handler format broken",
            "a hostile L"},
        {unterminated, static_cast<int32_t>(NAME_OFFSET + 4), "moss", "", "no terminator within L"},
        {good.substr(0, NAME_OFFSET + 3), TextureRef::READ_BROKEN, "", "Texture handler format broken",
            "cut in the name"},
        {good.substr(0, 7), TextureRef::READ_BROKEN, "", "Texture handler format broken", "cut in the addressing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        MemoryStream in;
        ASSERT_EQ(in.write(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), static_cast<int32_t>(c.bytes.size()));
        ASSERT_EQ(in.setPosition(0), 0);
        TextureRef reference;
        EXPECT_EQ(reference.read(in), c.result);
        // A refused record leaves the name empty, even when it is cut in the middle of the name.
        EXPECT_EQ(reference.name(), c.name);
        EXPECT_EQ(log->recordCount() > 0 ? log->lastText() : "", c.logged);
    }
    MemoryStream in;
    ASSERT_EQ(in.write(good.data(), static_cast<int32_t>(good.size())), static_cast<int32_t>(good.size()));
    ASSERT_EQ(in.setPosition(0), 0);
    TextureRef reference;
    ASSERT_GT(reference.read(in), 0);
    EXPECT_TRUE(reference.present());
    EXPECT_EQ(reference.addressU(), 3);
    EXPECT_EQ(reference.addressV(), 1);
    EXPECT_EQ(reference.alpha(), 1);
    EXPECT_EQ(reference.fileName(), "mossy_wall");
}

} // namespace
} // namespace kv
