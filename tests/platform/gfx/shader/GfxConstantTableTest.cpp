// Reading constant tables from assembled programs: descriptions, lookups by
// name, element and member registers, and the refusal of malformed tables.
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"
#include "platform/gfx/shader/ShaderSources.h"
#include "platform/log/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace kv::platform {
namespace {

// Checks the path from program bytes to constant descriptions. The first tests assemble a program,
// let GfxConstantTable find and read the table in its comment, and compare descriptions and
// handles reached by index, name, element and member. The malformed cases then overwrite fields in
// copies of a valid program, at offsets worked out by RegisterLayout, and expect a null table with
// one logged error. The last tests cover GfxShaderBytecode, whose walk over the tokens finds the
// end of the program and the comment that holds the table.
struct DescCase {
    const char* name;
    GfxRegisterSet set;
    int32_t index;
    int32_t count;
    GfxParameterClass parameterClass;
    GfxParameterType type;
    int32_t rows;
    int32_t columns;
    int32_t elements;
    int32_t members;
};

TEST(GfxConstantTable, DescribesEveryDeclaredConstant)
{
    // The declarations mix register sets, storage orders and register limits. mBones is stored by
    // row, so each of its 60 matrices takes four registers, 240 in all. mClipped is a full 4x4
    // matrix held to three registers by its [3].
    const std::vector<uint8_t> bytecode = test::vertexShaderDeclaring({
        "float4x4 mWorldViewProjection : c0",
        "row_major float4x3 mBones[60] : c8",
        "float3 vLightDirection : c4",
        "float fTime : c5",
        "int4 iLoop : i0",
        "bool bFog : b3",
        "sampler2D sDiffuseMap : s2",
        "samplerCUBE sCube : s5",
        "float4x4 mClipped : c200[3]",
        "struct { float4 color; float weight; } light[2] : c210",
    });
    // The sink is not passed to read(), so it has to exist before the call to catch the message
    // shown on failure.
    RecordingLogSink log;
    const auto table = GfxConstantTable::read(bytecode, "declared");
    ASSERT_NE(table, nullptr) << log.lastText();
    EXPECT_EQ(table->stage(), GFX_SHADER_VERTEX);
    // The high half, 0xFFFE, marks a vertex program, and the low bytes give version 2.0.
    EXPECT_EQ(table->version(), 0xFFFE0200u);
    EXPECT_FALSE(table->creator().empty());

    const DescCase expected[] = {
        {"mWorldViewProjection", GFX_REGISTER_FLOAT4, 0, 4, GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 4, 4, 1, 0},
        {"mBones", GFX_REGISTER_FLOAT4, 8, 240, GFX_CLASS_MATRIX_ROWS, GFX_TYPE_FLOAT, 4, 3, 60, 0},
        {"vLightDirection", GFX_REGISTER_FLOAT4, 4, 1, GFX_CLASS_VECTOR, GFX_TYPE_FLOAT, 1, 3, 1, 0},
        {"fTime", GFX_REGISTER_FLOAT4, 5, 1, GFX_CLASS_SCALAR, GFX_TYPE_FLOAT, 1, 1, 1, 0},
        {"iLoop", GFX_REGISTER_INT4, 0, 1, GFX_CLASS_VECTOR, GFX_TYPE_INT, 1, 4, 1, 0},
        {"bFog", GFX_REGISTER_BOOL, 3, 1, GFX_CLASS_SCALAR, GFX_TYPE_BOOL, 1, 1, 1, 0},
        {"sDiffuseMap", GFX_REGISTER_SAMPLER, 2, 1, GFX_CLASS_OBJECT, GFX_TYPE_SAMPLER2D, 1, 1, 1, 0},
        {"sCube", GFX_REGISTER_SAMPLER, 5, 1, GFX_CLASS_OBJECT, GFX_TYPE_SAMPLERCUBE, 1, 1, 1, 0},
        {"mClipped", GFX_REGISTER_FLOAT4, 200, 3, GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 4, 4, 1, 0},
        {"light", GFX_REGISTER_FLOAT4, 210, 4, GFX_CLASS_STRUCT, GFX_TYPE_VOID, 1, 5, 2, 2},
    };
    // This must be an ASSERT, because the loop uses the table's count to index `expected`.
    ASSERT_EQ(table->constantCount(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < table->constantCount(); ++i) {
        const DescCase& want = expected[i];
        SCOPED_TRACE(want.name);
        // Constants are taken by position, so the table must list them in the order of `expected`,
        // which is the order of declaration.
        const GfxConstantDesc* desc = table->desc(table->constant({}, i));
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->name, want.name);
        EXPECT_EQ(desc->registerSet, want.set);
        EXPECT_EQ(desc->registerIndex, want.index);
        EXPECT_EQ(desc->registerCount, want.count);
        EXPECT_EQ(desc->parameterClass, want.parameterClass);
        EXPECT_EQ(desc->type, want.type);
        EXPECT_EQ(desc->rows, want.rows);
        EXPECT_EQ(desc->columns, want.columns);
        EXPECT_EQ(desc->elements, want.elements);
        EXPECT_EQ(desc->structMembers, want.members);
        // Size follows the declared shape at four bytes a value, not the registers in use: mBones
        // has 4 * 60 * 4 * 3 = 2880 bytes, and mClipped still 64 with three registers. For light,
        // columns is 5, the four floats of color and one of weight, giving 4 * 2 * 1 * 5 = 40.
        EXPECT_EQ(desc->bytes, 4 * want.elements * want.rows * want.columns);
    }
    EXPECT_EQ(table->samplerIndex(table->constantByName({}, "sDiffuseMap")), 2);
    // A constant that is not a sampler gives -1, since 0 would be a valid sampler register.
    EXPECT_EQ(table->samplerIndex(table->constantByName({}, "fTime")), -1);
}

TEST(GfxConstantTable, ElementsAndMembersFollowEachOther)
{
    const std::vector<uint8_t> bytecode = test::vertexShaderDeclaring({
        "float4x3 mBones[4] : c10[7]",
        "struct { float4 color; float weight; } light[2] : c30",
    });
    const auto table = GfxConstantTable::read(bytecode, "nested");
    ASSERT_NE(table, nullptr);

    // A path with the registers it must resolve to. The seven registers of mBones run from c10 to
    // c16, three to an element. mBones[3] would begin at 19 but is held at 17, the end of the
    // range, with a count of 0, so it still has a description but no register.
    struct Expected {
        const char* path;
        int32_t index;
        int32_t count;
    };
    // Elements past the register count keep what is left: 3, 3, 1 and 0.
    const Expected lookups[] = {
        {"mBones", 10, 7},
        {"mBones[0]", 10, 3},
        {"mBones[1]", 13, 3},
        {"mBones[2]", 16, 1},
        {"mBones[3]", 17, 0},
        {"light[0].color", 30, 1},
        {"light[0].weight", 31, 1},
        {"light[1].color", 32, 1},
        {"light[1].weight", 33, 1},
    };
    for (const Expected& lookup : lookups) {
        SCOPED_TRACE(lookup.path);
        const GfxConstantDesc* desc = table->desc(table->constantByName({}, lookup.path));
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->registerIndex, lookup.index);
        EXPECT_EQ(desc->registerCount, lookup.count);
    }

    const GfxConstantHandle light = table->constantByName({}, "light");
    const GfxConstantHandle second = table->constantElement(light, 1);
    // A name may be looked up from a parent handle or as a full path from the top, and both ways
    // must end in the same handle, as must the member's index below.
    EXPECT_EQ(table->constantByName(second, "weight"), table->constantByName({}, "light[1].weight"));
    EXPECT_EQ(table->constant(second, 1), table->constantByName({}, "light[1].weight"));
    // Element 0 of a constant that is not an array is the constant itself, so callers need not
    // treat the two apart.
    EXPECT_EQ(table->constantElement(table->constantByName({}, "light[1].weight"), 0),
        table->constantByName({}, "light[1].weight"));

    // Names are matched by case and to their last character. The list covers an index equal to the
    // size, an unclosed or non-numeric index, a member asked of an array without an index, a dot
    // with nothing after it, and text after the bracket.
    for (const char* missing : {"", "Light", "mBones[4]", "mBones[", "mBones[x]", "light.color", "light[0].",
             "light[0].nothing", "mBones[0]junk"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(table->constantByName({}, missing));
    }
    EXPECT_FALSE(table->constant(light, 0)); // an array has elements, not members
    // Two constants are declared, so 2 is the first index past the end; the same holds for the two
    // elements of light below.
    EXPECT_FALSE(table->constant({}, 2));
    EXPECT_FALSE(table->constantElement(light, 2));
    EXPECT_EQ(table->desc(GfxConstantHandle(100000)), nullptr);
}

// Offsets inside an assembled program, for corrupting it on purpose.
struct RegisterLayout {
    explicit RegisterLayout(const std::vector<uint8_t>& bytecode)
    {
        std::span<const uint8_t> payload;
        // The payload is a view into `bytecode` itself, which is what lets the subtraction below
        // turn its pointer into an offset.
        EXPECT_EQ(GfxShaderBytecode(bytecode).findComment(GfxConstantTable::CTAB_CODE, &payload),
            GfxShaderBytecode::Comment::FOUND);
        ctab = static_cast<size_t>(payload.data() - bytecode.data());
        end = ctab + payload.size();
        // Offsets stored in the table count from its header and not from the start of the program,
        // so ctab is added each time. The header holds the offset of the records at byte 16, and a
        // record holds that of its type at byte 12, so info must be known before type.
        info = ctab + read32(bytecode, ctab + 16);
        type = ctab + read32(bytecode, info + 12);
    }
    static uint32_t read32(const std::vector<uint8_t>& bytes, size_t offset)
    {
        uint32_t value = 0;
        // Copying the bytes avoids reading a uint32_t through a pointer that may not be aligned
        // for it.
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    size_t ctab = 0; // table header
    size_t end = 0;  // first byte after the table
    size_t info = 0; // first constant record
    size_t type = 0; // its type record
};

// Overwrites two bytes in place without a range check; the offset must come from a layout of the
// same program. put32 works alike for four bytes.
void put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    std::memcpy(bytes.data() + offset, &value, 2);
}

void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// The `corrupt` function gets a private copy of the program and the offsets of its parts.
// `message` is searched for within the logged text, which ties the refusal to the intended check
// and not just to some failure.
struct MalformedCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const RegisterLayout&)> corrupt;
    const char* message; // part of the logged error
};

// Byte 0 of the program is the version token, byte 4 the first comment's token and byte 8 that
// comment's code. 0x7FFFFFFE keeps the low half FFFE, so it is still read as a comment, but now
// claims 0x7FFF = 32767 tokens. Within the table, bytes 4, 12 and 16 of the header give the
// creator, the constant count and the record offset. Most cases change a single field, so the rest
// of the table still passes.
const MalformedCase MALFORMED_CASES[] = {
    {"empty", [](auto& b, auto&) { b.clear(); }, "not a compiled"},
    {"no version token", [](auto& b, auto&) { put32(b, 0, 0x12345678); }, "not a compiled"},
    {"comment longer than the program", [](auto& b, auto&) { put32(b, 4, 0x7FFFFFFE); }, "past the end"},
    {"truncated inside the table", [](auto& b, auto& l) { b.resize(l.ctab + 20); }, "past the end"},
    {"no table", [](auto& b, auto&) { put32(b, 8, 0x54584554); }, "no constant table"},
    {"wrong header size", [](auto& b, auto& l) { put32(b, l.ctab, 32); }, "header size"},
    {"creator outside", [](auto& b, auto& l) { put32(b, l.ctab + 4, 0xFFFFFF00); }, "outside"},
    {"huge constant count", [](auto& b, auto& l) { put32(b, l.ctab + 12, 0xFFFFFFFF); }, "too many"},
    {"records outside", [](auto& b, auto& l) { put32(b, l.ctab + 12, 5000); }, "outside"},
    {"record offset outside", [](auto& b, auto& l) { put32(b, l.ctab + 16, 0x7FFFFFF0); }, "outside"},
    {"name outside", [](auto& b, auto& l) { put32(b, l.info, 0x00FFFFFF); }, "outside"},
    {"name not terminated",
        [](auto& b, auto& l) {
            // The name is moved to the last four bytes of the table, and the next line fills these
            // with nonzero bytes. The offset is valid, but no terminator comes before the table
            // ends.
            put32(b, l.info, static_cast<uint32_t>(l.end - 4 - l.ctab));
            put32(b, l.end - 4, 0x41414141);
        },
        "not terminated"},
    {"unknown register set", [](auto& b, auto& l) { put16(b, l.info + 4, 7); }, "register set"},
    {"type outside", [](auto& b, auto& l) { put32(b, l.info + 12, 0xFFFFFFF8); }, "outside"},
    {"unknown class", [](auto& b, auto& l) { put16(b, l.type, 9); }, "class"},
    {"zero rows", [](auto& b, auto& l) { put16(b, l.type + 4, 0); }, "rows"},
    {"five columns", [](auto& b, auto& l) { put16(b, l.type + 6, 5); }, "rows"},
    {"too many elements", [](auto& b, auto& l) { put16(b, l.type + 8, 65535); }, "too many"},
    {"struct 65535x65535",
        [](auto& b, auto& l) {
            // The class becomes a struct because matrices are already refused by their row and
            // column limits. The product 65535 * 65535 = 4294836225 is beyond int32_t, so the
            // count must be refused without overflowing.
            put16(b, l.type, GFX_CLASS_STRUCT);
            put16(b, l.type + 4, 65535);
            put16(b, l.type + 6, 65535);
        },
        "too many values"},
    {"sampler 65535x65535",
        [](auto& b, auto& l) {
            // The same sizes on a sampler meet a different rule: a sampler has exactly one row and
            // one column, so the expected message is another one.
            put16(b, l.type, GFX_CLASS_OBJECT);
            put16(b, l.type + 2, GFX_TYPE_SAMPLER2D);
            put16(b, l.type + 4, 65535);
            put16(b, l.type + 6, 65535);
        },
        "1 row by 1 column"},
    {"members outside",
        [](auto& b, auto& l) {
            // Three members are claimed at an offset far beyond the table. Both fields are needed,
            // since the member offset matters only for a struct with members.
            put16(b, l.type, GFX_CLASS_STRUCT);
            put16(b, l.type + 10, 3);
            put32(b, l.type + 12, 0x7FFFFFF0);
        },
        "outside"},
    {"a struct that holds itself",
        [](auto& b, auto& l) {
            // One member, whose record is the table header: its type offset
            // field (header bytes 4-7, the creator offset) is set to the
            // struct's own type record.
            put16(b, l.type, GFX_CLASS_STRUCT);
            // The offsets all lie inside the table, so bounds checks alone do not catch this. Type
            // leads to member and member back to the same type, and reading ends only because the
            // nesting depth is limited.
            put16(b, l.type + 10, 1);
            put32(b, l.type + 12, 0);
            put32(b, l.ctab + 4, static_cast<uint32_t>(l.type - l.ctab));
        },
        "nest"},
};

TEST(GfxConstantTable, RefusesMalformedTables)
{
    const std::vector<uint8_t> valid = test::vertexShaderDeclaring({"float4x4 mWorld : c0", "float4 v : c4"});
    // The offsets are worked out once from the intact program. They fit each copy because a case
    // starts from the same bytes.
    const RegisterLayout layout(valid);
    for (const MalformedCase& testCase : MALFORMED_CASES) {
        SCOPED_TRACE(testCase.what);
        std::vector<uint8_t> bytes = valid;
        testCase.corrupt(bytes, layout);
        // A new sink per case makes the count of exactly one error hold for that case alone.
        RecordingLogSink log;
        EXPECT_EQ(GfxConstantTable::read(bytes, "broken"), nullptr);
        // Asserted, because records()[0] is read next.
        ASSERT_EQ(log.count(), 1);
        EXPECT_EQ(log.records()[0].level, LogLevel::ERROR);
        // The name given to read() must appear in the message, so that a log line tells which
        // program was refused.
        EXPECT_NE(log.lastText().find("broken"), std::string::npos) << log.lastText();
        EXPECT_NE(log.lastText().find(testCase.message), std::string::npos) << log.lastText();
    }
}

TEST(GfxShaderBytecode, ReadsVersionAndSizeWithinBounds)
{
    std::vector<uint8_t> bytes = test::assembleShader("ps_2_0\nmov oC0, c0\n");
    const GfxShaderBytecode pixel(bytes);
    ASSERT_TRUE(pixel.valid());
    EXPECT_EQ(pixel.stage(), GFX_SHADER_PIXEL);
    EXPECT_EQ(pixel.majorVersion(), 2);
    EXPECT_EQ(pixel.minorVersion(), 0);
    // The assembler's output ends with the end token, so the program size and the buffer size
    // agree here.
    EXPECT_EQ(pixel.programSize(), bytes.size());

    bytes.resize(bytes.size() + 8, 0xAB); // bytes after the end token
    EXPECT_EQ(GfxShaderBytecode(bytes).programSize(), bytes.size() - 8);
    // Twelve bytes are the eight added ones and the four of the end token. Without that token the
    // walk runs out of data and reports size 0 instead of a guess.
    bytes.resize(bytes.size() - 12); // the end token cut off
    EXPECT_EQ(GfxShaderBytecode(bytes).programSize(), 0u);
    // Three bytes cannot hold the four-byte version token.
    bytes.resize(3);
    EXPECT_FALSE(GfxShaderBytecode(bytes).valid());
}

// A def literal may look like a comment header or the end token; from
// version 2 on the walk steps over instructions whole and is not fooled.
TEST(GfxShaderBytecode, StepsOverDefLiteralsThatLookLikeMarkers)
{
    // As a float, 0.99999988 has the bits 0x3F7FFFFE, whose low half FFFE is also that of a
    // comment token.
    const std::vector<uint8_t> assembled = test::assembleShader("ps_2_0\ndef c1, 0.99999988, 0, 0, 0\nmov oC0, c1\n");
    EXPECT_EQ(GfxShaderBytecode(assembled).programSize(), assembled.size());

    constexpr uint32_t TEST_CODE = GfxShaderBytecode::fourCC('T', 'E', 'S', 'T');
    // Read as a token, the first literal would be a comment of 0x3F7F = 16255 tokens, far past the
    // end. The second would end the program after 16 bytes instead of 44. The def token carries
    // its length, 5, so the walk can skip all its operands unread.
    for (const uint32_t literal : {0x3F7FFFFEu, GfxShaderBytecode::END_TOKEN}) {
        SCOPED_TRACE(literal);
        const uint32_t tokens[] = {
            0xFFFF0200, // ps_2_0
            0x05000051, // def, five operand tokens
            0xA00F0001, // c1
            literal, 0, 0, 0,
            0x0002FFFE, // comment, two tokens
            TEST_CODE, 0xDEADBEEF,
            GfxShaderBytecode::END_TOKEN,
        };
        std::vector<uint8_t> bytes(sizeof(tokens));
        std::memcpy(bytes.data(), tokens, sizeof(tokens));
        const GfxShaderBytecode code(bytes);
        EXPECT_EQ(code.programSize(), bytes.size());
        std::span<const uint8_t> payload;
        // The comment comes after the def, so it is found only if the walk resumes at the right
        // token.
        ASSERT_EQ(code.findComment(TEST_CODE, &payload), GfxShaderBytecode::Comment::FOUND);
        // The comment's length of two tokens includes its code, which leaves one token, four
        // bytes, as payload.
        ASSERT_EQ(payload.size(), 4u);
        EXPECT_EQ(RegisterLayout::read32(bytes, static_cast<size_t>(payload.data() - bytes.data())), 0xDEADBEEFu);
    }
}

} // namespace
} // namespace kv::platform
