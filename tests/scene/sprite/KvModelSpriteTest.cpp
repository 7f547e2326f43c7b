// The sprite model: its .sprite file read as outside input and written back
// byte for byte, its element lookup by lower-cased name, the sprites' script
// answers about it, and its part of the model export. Files come from
// kvscene's plain sprite description.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "kvscene/PlainSpriteSource.h"
#include "scene/sprite/KvModelSprite.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Four elements that cover the format between them: one with only a placement, one with negative
// numbers, a depth and both named flags, one without a texture and with a bare flag number, and
// one with a single named flag. The tests below count on this order and on the lengths of these
// names.
constexpr const char* CHART_SPRITE =
    "# the chart screen\n"
    "element background chart-paper\n"
    "  place 0 0 640 480\n"
    "element bg-sky chart-sky\n"
    "  place -5 -6 -7 -8\n"
    "  depth 0.25\n"
    "  animated\n"
    "  has-alpha\n"
    "element door\n"
    "  flags 4\n"
    "element bgdoor chart-door\n"
    "  has-alpha\n";

// Compiles a plain description to the bytes of a .sprite file. A problem in the description fails
// the test but does not stop it, since a function that returns a value can't use ASSERT.
std::string spriteFileOf(const char* plain)
{
    SceneSourceResult compiled = compilePlainSprite(plain);
    EXPECT_TRUE(compiled.written);
    EXPECT_EQ(compiled.problems, std::vector<std::string>{});
    return test::contentsOf(compiled.bytes);
}

// Reads a model from bytes and returns null if the reading fails. The result of create() goes to
// the optional pointer: the number of bytes read, or a negative number on failure.
std::unique_ptr<KvModelSprite> readSprite(const std::string& bytes, int32_t* result = nullptr)
{
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvModelSprite> model;
    const int32_t read = KvModelSprite::create(stream, model);
    if (result)
        *result = read;
    return model;
}

// Returns the model's file bytes, to be compared with the bytes it was read from.
std::string writtenSprite(const KvModelSprite& model)
{
    MemoryStream stream;
    EXPECT_GE(model.writeModel(stream), 0);
    return test::contentsOf(stream);
}

// Where the first element record starts: the model header and the count.
constexpr size_t SPRITE_FIRST_RECORD = KvModelSprite::MODEL_HEADER_BYTES + 4;

// Overwrites two bytes in place, so the size and the other fields stay as they were. memcpy is
// used because the field may lie at an unaligned offset.
void putSpriteUint16(std::string& bytes, size_t at, uint16_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}
void putSpriteUint32(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(KvModelSprite, AFileReadsEveryFieldAndWritesTheSameBytesBack)
{
    ScopedLogger log;
    const std::string bytes = spriteFileOf(CHART_SPRITE);
    int32_t result = -1;
    const std::unique_ptr<KvModelSprite> model = readSprite(bytes, &result);
    ASSERT_TRUE(model) << log->lastText();
    EXPECT_EQ(result, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(model->type(), KvModel::TYPE_SPRITE);
    // Each record is 20 bytes and its two names; an empty texture stores
    // length 0 and no bytes.
    EXPECT_EQ(bytes.size(), SPRITE_FIRST_RECORD + (20 + 10 + 11) + (20 + 6 + 9) + (20 + 4 + 0) + (20 + 6 + 10));

    // The named flags add up: animated is 1 and has-alpha is 2, so bg-sky has 3 and bgdoor has 2.
    // The 4 of door has no name and must still be kept.
    const struct {
        const char* id;
        const char* texture;
        int16_t x, y, dx, dy;
        float depth;
        uint32_t flags;
    } expected[] = {
        {"background", "chart-paper", 0, 0, 640, 480, 0.0f, 0},
        {"bg-sky", "chart-sky", -5, -6, -7, -8, 0.25f, 3},
        {"door", "", 0, 0, 0, 0, 0.0f, 4},
        {"bgdoor", "chart-door", 0, 0, 0, 0, 0.0f, 2},
    };
    ASSERT_EQ(model->elementCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const SpriteElement& e = model->elementAt(i);
        const auto& want = expected[i];
        SCOPED_TRACE(want.id);
        EXPECT_STREQ(e.id, want.id);
        EXPECT_STREQ(e.texture, want.texture);
        EXPECT_EQ(e.x, want.x);
        EXPECT_EQ(e.y, want.y);
        EXPECT_EQ(e.dx, want.dx);
        EXPECT_EQ(e.dy, want.dy);
        // Depths compare exactly because 0 and 0.25 have exact float forms.
        EXPECT_EQ(e.depth, want.depth);
        EXPECT_EQ(e.flags, want.flags);
    }
    EXPECT_EQ(writtenSprite(*model), bytes);
    EXPECT_EQ(log->errorCount(), 0);
}

TEST(KvModelSprite, NamesOfTheFullLengthSurviveTheRoundTrip)
{
    ScopedLogger log;
    // 127 characters and the closing zero fill a name buffer, and the broken files below show that
    // a length of 128 is refused.
    const std::string longest(127, 'n');
    const std::string plain = "element " + longest + " " + std::string(127, 't') + "\n";
    const std::string bytes = spriteFileOf(plain.c_str());
    const std::unique_ptr<KvModelSprite> model = readSprite(bytes);
    ASSERT_TRUE(model);
    EXPECT_EQ(spriteElementName(model.get(), 0), longest);
    EXPECT_EQ(model->findElement(longest.c_str()), 0);
    EXPECT_EQ(writtenSprite(*model), bytes);
}

TEST(KvModelSprite, AModelWithoutElementsFindsNothingAndCountsNone)
{
    ScopedLogger log;
    const std::string bytes = spriteFileOf("# nothing yet\n");
    // An empty model is still a header and a count of 0.
    EXPECT_EQ(bytes.size(), SPRITE_FIRST_RECORD);
    const std::unique_ptr<KvModelSprite> model = readSprite(bytes);
    ASSERT_TRUE(model);
    EXPECT_EQ(spriteElementCount(model.get()), 0);
    for (const char* name : {"background", "", "none"})
        EXPECT_EQ(model->findElement(name), -1) << name;
    EXPECT_EQ(writtenSprite(*model), bytes);
}

TEST(KvModelSprite, FindElementLowersTheQueryAndComparesExactly)
{
    std::unique_ptr<KvModelSprite> model = readSprite(spriteFileOf(CHART_SPRITE));
    ASSERT_TRUE(model);
    // An id that is not in lower case (kvscene refuses to write one, other
    // tools may not) is never found.
    SpriteElement gate = emptySpriteElement();
    setSpriteElementName(gate.id, "Gate");
    // Added to the list directly, because the plain description can't produce such an id.
    model->elements.push_back(gate);
    // After the cut the query is bg-sky and 121 letters x, so it must not match the element
    // bg-sky.
    const std::string overlong = "BG-SKY" + std::string(200, 'x');
    const struct {
        const char* query;
        int32_t expected;
        const char* what;
    } cases[] = {
        {"door", 2, "an exact name"},
        {"Door", 2, "the query is lowered"},
        {"BG-SKY", 1, "every letter of it"},
        {"background", 0, "the first element"},
        {"doo", -1, "a prefix is not a name"},
        {"doors", -1, "nor a longer one"},
        {"Gate", -1, "an id with capitals is never found"},
        {"gate", -1, "whatever the query's case"},
        {"", -1, "the empty name"},
        {nullptr, -1, "no name"},
        {overlong.c_str(), -1, "a query is cut to 127 characters, still longer than bg-sky"},
    };
    // An id matches only if it equals the lowered query in full. "Gate" is lowered to "gate",
    // which differs from the stored "Gate", so neither spelling finds that element.
    for (const auto& c : cases)
        EXPECT_EQ(model->findElement(c.query), c.expected) << c.what;
}

TEST(KvModelSprite, TheSpritesQueriesAnswerForAMissingModelAndPositionsOutside)
{
    const std::unique_ptr<KvModelSprite> model = readSprite(spriteFileOf(CHART_SPRITE));
    ASSERT_TRUE(model);
    EXPECT_EQ(spriteElementCount(model.get()), 4);
    EXPECT_EQ(spriteElementCount(nullptr), 0);
    // A missing model is answered before the position is looked at: null with -1 gives "NOT
    // LOADED", while a loaded model with -1 gives "none". Position 4 is the first one past the
    // four elements.
    const struct {
        const KvModelSprite* model;
        int32_t index;
        const char* expected;
    } cases[] = {
        {model.get(), 0, "background"},
        {model.get(), 3, "bgdoor"},
        {model.get(), 4, "none"},
        {model.get(), -1, "none"},
        {nullptr, 0, "NOT LOADED"},
        {nullptr, -1, "NOT LOADED"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spriteElementName(c.model, c.index), c.expected) << c.index;
}

TEST(KvModelSprite, TheExportListsEachElementWithItsSignedPlacementAndFlagsInOrder)
{
    const std::unique_ptr<KvModelSprite> model = readSprite(spriteFileOf(CHART_SPRITE));
    ASSERT_TRUE(model);
    XmlTag parent("model");
    model->writeXml(parent);
    ASSERT_EQ(parent.childCount(), 1);
    const XmlTag& list = parent.childAt(0);
    EXPECT_EQ(list.name(), "elements");
    // The count comes first and takes one child, so element i is at child i + 1.
    ASSERT_EQ(list.childCount(), 5);
    EXPECT_EQ(list.childAt(0).name(), "count");
    EXPECT_EQ(list.childAt(0).value(), "4");

    // Child 2 is element 1, bg-sky, the one with negative placement.
    const XmlTag& sky = list.childAt(2);
    EXPECT_EQ(sky.name(), "sprite");
    std::vector<std::string> attributes;
    // Joining the attributes into a list checks their order as well as their values. The depth is
    // written with six decimals.
    for (const XmlTagAttribute& a : sky.attributes())
        attributes.push_back(a.name + "=" + a.value);
    EXPECT_EQ(attributes, (std::vector<std::string>{"id=bg-sky", "texture=chart-sky", "x=-5", "y=-6", "dx=-7",
                                                      "dy=-8", "depth=0.250000"}));
    const struct {
        int32_t child;
        std::vector<std::string> flags;
        const char* what;
    } cases[] = {
        {1, {}, "flags 0 export neither"},
        {2, {"animated", "has-alpha"}, "flags 3 export both, in this order"},
        {3, {}, "bits without a meaning are not exported"},
        {4, {"has-alpha"}, "has-alpha alone"},
    };
    // Flags appear as child tags named after them. The door's flag value 4 has no tag, so that
    // element exports no children.
    for (const auto& c : cases) {
        const XmlTag& sprite = list.childAt(c.child);
        std::vector<std::string> children;
        for (int32_t i = 0; i < sprite.childCount(); ++i)
            children.push_back(sprite.childAt(i).name());
        EXPECT_EQ(children, c.flags) << c.what;
    }
}

TEST(KvModelSprite, BrokenFilesAreRefusedWithAnErrorAndNoModel)
{
    const std::string good = spriteFileOf(CHART_SPRITE);
    // The texture's length follows the first id: 2 bytes of id length, then the 10 letters of
    // "background".
    const size_t textureLength = SPRITE_FIRST_RECORD + 2 + 10;
    // Each case overwrites one field of a good file. Offset 0 holds the mark of model data and
    // offset 4 the model type, and the count stands in the 4 bytes before the first record. A
    // count of 5 makes the reader look for a record after the last one.
    const struct {
        size_t at;
        int32_t width;
        uint32_t value;
        const char* what;
    } cases[] = {
        {0, 4, 0x9A70DE17u, "not model data"},
        {4, 4, 0, "a mesh model"},
        {4, 4, 2, "a path grid"},
        {SPRITE_FIRST_RECORD - 4, 4, 5, "a count above the records there"},
        {SPRITE_FIRST_RECORD - 4, 4, 0xFFFFFFFFu, "a count that is negative as a signed word"},
        {SPRITE_FIRST_RECORD - 4, 4, 0x7FFFFFFFu, "a count no file can hold"},
        {SPRITE_FIRST_RECORD, 2, 128, "an id longer than its buffer"},
        {SPRITE_FIRST_RECORD, 2, 0xFFFF, "an id far longer"},
        {textureLength, 2, 128, "a texture name longer than its buffer"},
    };
    for (const auto& c : cases) {
        // A new log for each case, so an error from one can't satisfy the check of the next.
        ScopedLogger log;
        std::string bytes = good;
        if (c.width == 2)
            putSpriteUint16(bytes, c.at, static_cast<uint16_t>(c.value));
        else
            putSpriteUint32(bytes, c.at, c.value);
        int32_t result = 0;
        EXPECT_EQ(readSprite(bytes, &result), nullptr) << c.what;
        // These refusals give exactly -1, whereas the cut files below only promise a negative
        // result.
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_GE(log->errorCount(), 1) << c.what;
    }
}

TEST(KvModelSprite, EveryCutFileIsRefused)
{
    const std::string good = spriteFileOf(CHART_SPRITE);
    // Tries every length from 0 to one byte short of the whole, so the file ends once inside or
    // between each of its fields.
    for (size_t size = 0; size < good.size(); ++size) {
        ScopedLogger log;
        int32_t result = 0;
        EXPECT_EQ(readSprite(good.substr(0, size), &result), nullptr) << size;
        EXPECT_LT(result, 0) << size;
    }
}

TEST(KvModelSprite, ABodyReadFailsAsAWholeAndWithoutTheFlagMovesNothing)
{
    ScopedLogger log;
    const std::string good = spriteFileOf(CHART_SPRITE);
    KvModelSprite model;
    MemoryStream body = test::memoryStreamOf(good.substr(KvModelSprite::MODEL_HEADER_BYTES));
    // Without the flag the body is skipped: the result is 0 and the stream stays at its start, so
    // the same stream can be read in full just below.
    EXPECT_EQ(model.readBody(body, false, nullptr), 0);
    EXPECT_EQ(body.tell(), 0);
    // The body is all that follows the model header: the 4-byte count and the 136 bytes of
    // records, 140 in all.
    const int32_t bodyBytes = static_cast<int32_t>(good.size()) - KvModelSprite::MODEL_HEADER_BYTES;
    EXPECT_EQ(model.readBody(body, true, nullptr), bodyBytes);
    EXPECT_EQ(model.elementCount(), 4);

    // A body cut inside its last record leaves no elements behind.
    MemoryStream cut = test::memoryStreamOf(good.substr(KvModelSprite::MODEL_HEADER_BYTES, good.size() - 60 - 1));
    EXPECT_LT(model.readBody(cut, true, nullptr), 0);
    // The model held four elements from the read above, so a failed read also drops what was there
    // before.
    EXPECT_EQ(model.elementCount(), 0);

    MemoryStream written;
    EXPECT_EQ(model.writeBody(written, false, nullptr), 0);
    EXPECT_EQ(written.size(), 0);
    EXPECT_TRUE(model.release("chart"));
    // Zero capacity shows that release() gives the memory back, which clearing the vector alone
    // would not do.
    EXPECT_EQ(model.elements.capacity(), 0u);
}

TEST(KvModelSprite, AFailedWriteReportsTheStreamsResult)
{
    ScopedLogger log;
    const std::unique_ptr<KvModelSprite> model = readSprite(spriteFileOf(CHART_SPRITE));
    ASSERT_TRUE(model);
    // The numbers of good calls put the failure at different depths of the write, from the very
    // first call on. Each time the stream's own -3 must come back unchanged, not a general -1.
    for (const int32_t goodCalls : {0, 3, 5, 12}) {
        test::FailingStream stream(goodCalls, -3);
        EXPECT_EQ(model->writeModel(stream), -3) << goodCalls;
    }
}

} // namespace
} // namespace kv
