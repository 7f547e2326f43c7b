/*
 * Checks the binary record of a ScriptVariable tree: its layout, the way back, and the refusal of
 * damaged data. Trees are written as source text, turned into bytes by recordOf, read by readInto
 * and compared as text again through sourceOf. A record is a one-byte name length, the name, an
 * int32 type, the value, an int32 child count and then the children in the same form. read and
 * write return a byte count, or a negative number on failure.
 */
#include "VariableFixture.h"
#include "core/log/Logger.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::recordOf;
using test::sourceOf;
using test::le;
using test::treeFrom;

// Reads `bytes` into a fresh cell; the result of the read.
int32_t readInto(ScriptVariable& cell, const std::string& bytes)
{
    MemoryStream stream = test::memoryStreamOf(bytes);
    return cell.read(stream);
}

// Indented lines are children of the line above. The last literal is split because 'b' is a hex
// digit and would otherwise join the \x90 escape.
const char* const SAMPLE = "first number 1.5\n"
                           "second array\n"
                           "  on boolean true\n"
                           "  name string \"Ann\"\n"
                           "third wstring \"\xD0\x90" "b\"\n"; // U+0410 in UTF-8

TEST(CellRecord, ATreeRoundTripsWithNamesTypesValuesAndOrder)
{
    const std::string bytes = recordOf(SAMPLE);
    ScriptVariable back;
    // The result must equal the full size, so no byte of the record is left unread.
    EXPECT_EQ(readInto(back, bytes), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(back.name(), "root");
    EXPECT_EQ(back.type(), VARIABLE_ARRAY);
    EXPECT_EQ(sourceOf(back), SAMPLE);
}

TEST(CellRecord, EachTypeHasItsValueLayout)
{
    struct Case {
        const char* source;
        std::string value; // the bytes between type and child count
    };
    // Texts carry a 16-bit length and no terminator. For a wstring it counts UTF-16 units and not
    // bytes, so one letter has length 1 and takes two bytes.
    const Case cases[] = {
        {"c boolean true", "\x01"},
        {"c boolean false", std::string(1, '\0')},
        {"c string \"\"", le<uint16_t>(0)},
        {"c string \"ab\"", le<uint16_t>(2) + "ab"},
        {"c wstring \"\\u0410\"", le<uint16_t>(1) + le<char16_t>(u'\u0410')},
        {"c number 2.5", le(2.5f)},
        {"c empty", ""},
        {"c invalid", ""},
        {"c array", ""},
        {"c 2d-array", ""},
    };
    for (const Case& c : cases) {
        const auto tree = treeFrom(c.source);
        MemoryStream stream;
        // treeFrom puts the source's cells below a root, so the cell under test is its first
        // child.
        const ScriptVariable& cell = *tree->childAt(0);
        ASSERT_GE(cell.write(stream), 0);
        // The name length and "c" are separate literals, since "\x01c" would be read as one
        // escape. For the string "ab" the record takes 1 + 1 + 4 + 2 + 2 + 4 = 14 bytes.
        const std::string expected = std::string("\x01", 1) + "c" + le<int32_t>(cell.type()) + c.value + le<int32_t>(0);
        EXPECT_EQ(test::contentsOf(stream), expected) << c.source;
    }
}

TEST(CellRecord, AnEmptyTextReadsBackAsAnEmptyText)
{
    ScriptVariable back;
    ASSERT_GT(readInto(back, recordOf("s string \"\"\n")), 0);
    EXPECT_EQ(back.childAt(0)->type(), VARIABLE_STRING);
    EXPECT_EQ(back.childAt(0)->text(), "");
}

TEST(CellRecord, ReadingOverATreeKeepsPersistentValues)
{
    const auto tree = treeFrom("a array\n"
                               "  b number 7\n"
                               "  c number 8\n");
    tree->get("a.b")->setPersistent(true);
    const std::string file = recordOf("a array\n"
                                      "  b string \"file\"\n"
                                      "  c string \"file\"\n");
    // The file's value for b must be read past even though it isn't stored, or c would be read
    // from the wrong place. The persistent mark belongs to the cell in memory and outlives the
    // read.
    ASSERT_GT(readInto(*tree, file), 0);
    EXPECT_EQ(sourceOf(*tree), "a array\n"
                               "  b number 7\n"
                               "  c string \"file\"\n");
    EXPECT_TRUE(tree->get("a.b")->persistent());
}

TEST(CellRecord, MalformedRecordsAreRefused)
{
    const std::string good = recordOf(SAMPLE);
    // Offsets in the good record: root name length 0, type 5, child count 9,
    // first child's name length 13.
    auto patched = [&good](size_t at, const std::string& bytes) {
        std::string copy = good;
        // Overwrites as many bytes as it inserts, so the size and the other offsets stay as they
        // were.
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // A chain ten levels beyond the limit. Writing it succeeds, so the limit is checked on
    // reading, where the depth comes from the data.
    ScriptVariable deep("root");
    ScriptVariable* cell = &deep;
    for (int32_t i = 0; i < ScriptVariable::MAX_DEPTH + 10; ++i)
        cell = &cell->appendChild("d", VARIABLE_ARRAY);
    MemoryStream deepStream;
    ASSERT_GT(deep.write(deepStream), 0);

    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // The cut row drops the last 6 bytes: the 4 of the child count of "third" and the 2 of its
    // last letter. The name is already read by then, so the message can give it, while the empty
    // input has no name to show.
    const Case cases[] = {
        {"no bytes", "", "Variable data is cut short"},
        {"name length 64", patched(0, "\x40"), "Variable name length 64 is above 63"},
        {"name length 255", patched(0, "\xFF"), "Variable name length 255 is above 63"},
        {"unknown type", patched(5, le<int32_t>(8)), "Variable [root] has unknown type 8"},
        {"negative type", patched(5, le<int32_t>(-1)), "Variable [root] has unknown type -1"},
        {"negative child count", patched(9, le<int32_t>(-3)), "Variable [root] has invalid child count -3"},
        {"hostile child count", patched(9, le<int32_t>(0x7FFFFFFF)),
         "Variable [root] has invalid child count 2147483647"},
        {"child name length 200", patched(13, "\xC8"), "Variable name length 200 is above 63"},
        {"cut in a wide text", good.substr(0, good.size() - 6), "Variable data is cut short at [third]"},
        {"too deep", test::contentsOf(deepStream), "Variable data is deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        ScriptVariable back;
        EXPECT_LT(readInto(back, c.bytes), 0) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
    }
}

TEST(CellRecord, EveryCutOfARecordIsRefused)
{
    const std::string good = recordOf(SAMPLE);
    // Runs from no bytes to one byte short; the full record is left out because it is valid.
    for (size_t n = 0; n < good.size(); ++n) {
        ScopedLogger log;
        ScriptVariable back;
        EXPECT_LT(readInto(back, good.substr(0, n)), 0) << n << " bytes";
        EXPECT_EQ(log->record(0).kind, LOG_ERROR) << n << " bytes";
    }
}

TEST(CellRecord, StreamFailuresArePassedOn)
{
    const std::string good = recordOf(SAMPLE);
    const auto tree = treeFrom(SAMPLE);
    // -7 differs from the reader's own -1, so it shows that the stream's error comes through
    // unchanged. A result of 0 means no progress and must become -1, or a caller would take it for
    // success.
    for (const int32_t failure : {-7, 0}) {
        // The failure moves one call further each time and so strikes at different fields. Reading
        // and writing the sample both take at least 12 calls, so the failure is reached for each
        // count.
        for (int32_t calls = 0; calls < 12; ++calls) {
            ScopedLogger log;
            test::FailingStream in(good, calls, failure);
            ScriptVariable back;
            EXPECT_EQ(back.read(in), failure < 0 ? failure : -1) << calls << " good reads";
            test::FailingStream out(calls, failure);
            EXPECT_EQ(tree->write(out), failure < 0 ? failure : -1) << calls << " good writes";
        }
    }
}

} // namespace
} // namespace kv
