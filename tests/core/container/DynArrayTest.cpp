/*
 * Pins down how the growable array manages its storage, edits its elements and passes through
 * streams. Appending and inserting grow the capacity by doubling, while resize, assign and read
 * set it exactly. Slots past the count must stay zero, which several tests check after changing
 * the array. In a stream the array is a 4-byte count followed by its elements, and a read that
 * fails leaves the array empty. Allocation and stream failures are brought about by support
 * classes that live for the scope of a test or a loop pass.
 */
#include "core/container/DynArray.h"
#include "core/log/Logger.h"
#include "support/AllocationFailure.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {
namespace {

using test::contentsOf;
using test::memoryStreamOf;

// Copying has to go through assign, which can report a failed allocation; a copy constructor would
// have no result to return.
static_assert(!std::is_copy_constructible_v<DynArray<int32_t>>);
static_assert(std::is_nothrow_move_constructible_v<DynArray<int32_t>>);

struct Pair {
    int32_t key;
    float value;
};

// Appends one value at a time, so the capacity is the doubled one and not the exact count: five
// values leave a capacity of 8.
DynArray<uint32_t> arrayOf(const std::vector<uint32_t>& values)
{
    DynArray<uint32_t> array;
    for (const uint32_t value : values)
        array.append(value);
    return array;
}

std::vector<uint32_t> valuesOf(const DynArray<uint32_t>& array)
{
    return {array.begin(), array.end()};
}

// Every slot between count and capacity holds zero bytes.
template <typename T>
bool tailIsZero(const DynArray<T>& array)
{
    // Works on bytes rather than elements, so padding inside an element type would be checked too.
    // For an empty array both bounds are 0 and the null data pointer is not read.
    const auto* const bytes = reinterpret_cast<const uint8_t*>(array.data());
    for (size_t i = sizeof(T) * static_cast<size_t>(array.count()); i < sizeof(T) * static_cast<size_t>(array.capacity());
         ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

TEST(DynArray, StartsEmpty)
{
    const DynArray<Pair> array;
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.count(), 0);
}

TEST(DynArray, AppendingDoublesTheCapacityFromOneAndZeroFillsNewSlots)
{
    DynArray<Pair> array;
    // Entry i is the capacity after append i + 1. Storage grows when the array is full: the fifth
    // append finds 4 of 4 slots used and moves to 8, the ninth moves to 16.
    const std::vector<int32_t> capacities = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < capacities.size(); ++i) {
        ASSERT_TRUE(array.append(Pair{static_cast<int32_t>(i), 0.5f}));
        EXPECT_EQ(array.capacity(), capacities[i]) << "after append " << i + 1;
        EXPECT_TRUE(tailIsZero(array));
    }
    for (int32_t i = 0; i < array.count(); ++i)
        EXPECT_EQ(array[i].key, i);
}

struct ResizeCase {
    int32_t to;
    int32_t expectedCapacity;
    bool reallocates;
};

// GoogleTest finds this overload through the parameter's type and uses it to describe a failing
// case.
void PrintTo(const ResizeCase& c, std::ostream* out)
{
    *out << "to " << c.to;
}

class DynArrayResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(DynArrayResize, IsExactOutsideTheCapacity)
{
    const ResizeCase c = GetParam();
    DynArray<uint32_t> array;
    for (uint32_t i = 1; i <= 10; ++i)
        array.append(i); // count 10, capacity 16
    ASSERT_EQ(array.capacity(), 16);
    // Kept to tell whether resize moved the elements to a new block or worked in place.
    const uint32_t* const before = array.data();

    ASSERT_TRUE(array.resize(c.to));
    EXPECT_EQ(array.count(), c.to);
    EXPECT_EQ(array.capacity(), c.expectedCapacity);
    EXPECT_EQ(array.data() != before, c.reallocates);
    // Elements 0 to 9 hold 1 to 10 from the setup, and those that resize adds must read as zero.
    // Growing to 12 gives 1 to 10, then 0, 0.
    for (int32_t i = 0; i < c.to; ++i)
        EXPECT_EQ(array[i], i < 10 ? static_cast<uint32_t>(i + 1) : 0u) << "element " << i;
    EXPECT_TRUE(tailIsZero(array));
}

// From a count of 10 and a capacity of 16, the sizes 10 and 12 stay in place. A size of 16
// reallocates even though the capacity remains 16, and sizes below the count shrink the storage to
// fit, down to no storage for 0.
INSTANTIATE_TEST_SUITE_P(Sizes, DynArrayResize,
                         ::testing::Values(ResizeCase{12, 16, false}, ResizeCase{10, 16, false},
                                           ResizeCase{4, 4, true}, ResizeCase{16, 16, true},
                                           ResizeCase{20, 20, true}, ResizeCase{0, 0, true}));

TEST(DynArray, ResizeRefusesNegativeCounts)
{
    DynArray<uint32_t> array = arrayOf({7});
    EXPECT_FALSE(array.resize(-1));
    EXPECT_EQ(valuesOf(array), std::vector<uint32_t>{7});
}

TEST(DynArray, ShrinkingThenGrowingInsideTheCapacityNeverShowsOldValues)
{
    DynArray<uint32_t> array = arrayOf({1, 2, 3, 4, 5});
    // Both calls take away the last element, so 5 and then 4 leave without any other element
    // moving. Their slots have to be cleared, or the resize to 5 inside the capacity of 8 would
    // bring them back.
    array.removeUnordered(4);
    array.removeUnordered(3);
    ASSERT_TRUE(array.resize(5));
    EXPECT_EQ(valuesOf(array), (std::vector<uint32_t>{1, 2, 3, 0, 0}));
}

TEST(DynArray, IndexOfFindsTheFirstEqualValue)
{
    const DynArray<uint32_t> array = arrayOf({5, 9, 9, 2});
    EXPECT_EQ(array.indexOf(9), 1);
    EXPECT_EQ(array.indexOf(2), 3);
    EXPECT_EQ(array.indexOf(4), -1);
    EXPECT_EQ(DynArray<uint32_t>().indexOf(0), -1);
}

TEST(DynArray, RemoveUnorderedMovesTheLastElementIntoTheHole)
{
    struct Case {
        std::vector<uint32_t> start;
        int32_t index;
        bool removed;
        std::vector<uint32_t> expected;
    };
    // Removing index 0 of a, b, c, d puts d in front, so order is not kept. An index equal to the
    // count, a negative index and any index into an empty array are refused without a change.
    const std::vector<Case> cases = {
        {{'a', 'b', 'c'}, 1, true, {'a', 'c'}},  {{'a', 'b', 'c', 'd'}, 0, true, {'d', 'b', 'c'}},
        {{'a', 'b', 'c'}, 2, true, {'a', 'b'}},  {{'a'}, 0, true, {}},
        {{'a', 'b'}, 2, false, {'a', 'b'}},      {{'a', 'b'}, -1, false, {'a', 'b'}},
        {{}, 0, false, {}},
    };
    for (const Case& c : cases) {
        DynArray<uint32_t> array = arrayOf(c.start);
        EXPECT_EQ(array.removeUnordered(c.index), c.removed) << "index " << c.index;
        EXPECT_EQ(valuesOf(array), c.expected) << "index " << c.index;
        EXPECT_TRUE(tailIsZero(array));
    }
}

TEST(DynArray, InsertOpensASlotAndGrowsByDoubling)
{
    DynArray<uint32_t> array = arrayOf({10, 30});
    // The array is full at 2, so this insert doubles it to 4 and gives 10, 20, 30. Inserting 5 in
    // front fills it.
    EXPECT_TRUE(array.insert(1, 20));
    EXPECT_EQ(array.capacity(), 4);
    EXPECT_TRUE(array.insert(0, 5));
    // Index 4 equals the count, so this insert acts as an append. The array is full again and
    // doubles to 8.
    EXPECT_TRUE(array.insert(4, 40));
    EXPECT_EQ(array.capacity(), 8);
    EXPECT_EQ(valuesOf(array), (std::vector<uint32_t>{5, 10, 20, 30, 40}));
    // The count is 5 by now, so 5 would be the last index accepted and 6 would leave a gap.
    EXPECT_FALSE(array.insert(6, 1));
    EXPECT_FALSE(array.insert(-1, 1));
    EXPECT_EQ(array.count(), 5);
}

TEST(DynArray, InsertingAnElementOfTheSameArrayCopiesItBeforeGrowing)
{
    DynArray<uint32_t> array = arrayOf({1, 2, 3, 4}); // full: the insert reallocates
    ASSERT_EQ(array.capacity(), 4);
    // The argument may refer to a slot in the old block. If the value were read after the move to
    // new storage, or after the elements shifted, it could be wrong.
    EXPECT_TRUE(array.insert(0, array[3]));
    EXPECT_EQ(valuesOf(array), (std::vector<uint32_t>{4, 1, 2, 3, 4}));
}

TEST(DynArray, AssignCopiesExactly)
{
    const DynArray<uint32_t> source = arrayOf({1, 2, 3});
    DynArray<uint32_t> target = arrayOf({9, 9, 9, 9, 9});
    EXPECT_TRUE(target.assign(source));
    EXPECT_EQ(valuesOf(target), (std::vector<uint32_t>{1, 2, 3}));
    // The target had room for 8 elements; assign trims it to the source's count and does not keep
    // the larger block.
    EXPECT_EQ(target.capacity(), 3);
    EXPECT_TRUE(target.assign(DynArray<uint32_t>()));
    EXPECT_EQ(target.count(), 0);
}

TEST(DynArray, MovingHandsTheStorageOver)
{
    DynArray<uint32_t> source = arrayOf({1, 2});
    DynArray<uint32_t> target(std::move(source));
    EXPECT_EQ(valuesOf(target), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(source.data(), nullptr); // NOLINT(bugprone-use-after-move): a moved-from array is empty
    target = arrayOf({3});
    EXPECT_EQ(valuesOf(target), std::vector<uint32_t>{3});
}

TEST(DynArray, FailedAllocationsLeaveTheArrayAsItWas)
{
    DynArray<uint32_t> array = arrayOf({1, 2});
    const uint32_t* const before = array.data();
    // The array is full at 2 of 2, so the append, the insert and the resize below each need new
    // storage. The object has to exist before them and after the setup, whose allocations must
    // succeed.
    test::AllocationFailure failure(3);
    EXPECT_FALSE(array.append(3));
    EXPECT_FALSE(array.insert(0, 3));
    EXPECT_FALSE(array.resize(10));
    EXPECT_EQ(array.data(), before);
    EXPECT_EQ(array.capacity(), 2);
    EXPECT_EQ(valuesOf(array), (std::vector<uint32_t>{1, 2}));
}

TEST(DynArray, StreamFormIsTheCountThenTheElements)
{
    const DynArray<uint32_t> array = arrayOf({0x11223344, 7});
    MemoryStream stream;
    // Four bytes for the count and 2 * 4 for the elements make 12.
    EXPECT_EQ(array.writeDwords(stream), 12);
    EXPECT_EQ(contentsOf(stream), test::int32Bytes(2) + test::int32Bytes(0x11223344) + test::int32Bytes(7));

    stream.setPosition(0);
    // Five old elements show that reading replaces the content and does not add to it.
    DynArray<uint32_t> back = arrayOf({5, 5, 5, 5, 5});
    EXPECT_EQ(back.read(stream), 12);
    EXPECT_EQ(valuesOf(back), (std::vector<uint32_t>{0x11223344, 7}));
    EXPECT_EQ(back.capacity(), 2) << "reads resize exactly";
}

TEST(DynArray, EmptyStreamFormIsFourBytes)
{
    MemoryStream stream;
    EXPECT_EQ(DynArray<Pair>().writeDwords(stream), 4);
    stream.setPosition(0);
    DynArray<Pair> back;
    // One element beforehand shows that reading a count of 0 drops the storage as well as the
    // elements.
    back.append(Pair{1, 1.0f});
    EXPECT_EQ(back.read(stream), 4);
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(back.data(), nullptr);
}

// A byte stream that read has to refuse, with the answer and the log text it must give.
struct MalformedArray {
    const char* what;
    std::string bytes;
    int32_t expected;
    const char* message; // "" when nothing is logged
};

void PrintTo(const MalformedArray& c, std::ostream* out)
{
    *out << c.what;
}

class DynArrayMalformed : public ::testing::TestWithParam<MalformedArray> {};

TEST_P(DynArrayMalformed, IsRefusedWithoutAllocating)
{
    const MalformedArray c = GetParam();
    SCOPED_TRACE(c.what);
    ScopedLogger log;
    MemoryStream stream = memoryStreamOf(c.bytes);
    // The three elements must be gone after the refusal, so a caller cannot take old content for
    // what was read.
    DynArray<uint32_t> array = arrayOf({1, 2, 3});
    EXPECT_EQ(array.read(stream), c.expected);
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(log->lastText(), c.message);
}

// An empty stream fails silently, while a count cut short is logged. For the element checks, 3
// elements need 12 bytes and 11 are there; 2147483647 * 4 does not fit in 32 bits, so the size has
// to be compared in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DynArrayMalformed,
    ::testing::Values(
        MalformedArray{"empty stream", "", -1, ""},
        MalformedArray{"count cut short", std::string("\x02\x00", 2), -1, "Array count cut short (2 of 4 bytes)"},
        MalformedArray{"negative count", test::int32Bytes(-1), -1, "Array count -1 is negative"},
        MalformedArray{"most negative count", test::int32Bytes(INT32_MIN), -1, "Array count -2147483648 is negative"},
        MalformedArray{"elements cut short", test::int32Bytes(3) + std::string(11, 'x'), -1,
                       "Array of 3 elements of 4 bytes is longer than the 11 bytes left in its stream"},
        MalformedArray{"hostile count", test::int32Bytes(INT32_MAX) + std::string(8, 'x'), -1,
                       "Array of 2147483647 elements of 4 bytes is longer than the 8 bytes left in its stream"},
        MalformedArray{"count without elements", test::int32Bytes(1), -1,
                       "Array of 1 elements of 4 bytes is longer than the 0 bytes left in its stream"}));

TEST(DynArray, ReadPassesFailedReadsOn)
{
    struct Case {
        int32_t goodCalls;
        int32_t failure;
        int32_t expected;
    };
    const std::string bytes = test::int32Bytes(2) + test::int32Bytes(8) + test::int32Bytes(9);
    // With 0 good calls the count itself fails, with 1 the elements do. Negative answers such as
    // -7 are passed on unchanged; a short read of 0 or 3 out of 8 bytes becomes -1.
    for (const Case c : {Case{0, -7, -7}, Case{1, -7, -7}, Case{1, 0, -1}, Case{1, 3, -1}}) {
        ScopedLogger log;
        test::FailingStream stream(bytes, c.goodCalls, c.failure);
        DynArray<uint32_t> array;
        EXPECT_EQ(array.read(stream), c.expected) << c.goodCalls << " good reads, then " << c.failure;
        EXPECT_EQ(array.count(), 0);
    }
}

TEST(DynArray, ReadRefusesWhenStorageCannotBeAllocated)
{
    ScopedLogger log;
    MemoryStream stream = memoryStreamOf(test::int32Bytes(2) + test::int32Bytes(8) + test::int32Bytes(9));
    DynArray<uint32_t> array;
    // Created after the stream and its bytes, so that the allocation that fails is the one read
    // makes for its elements.
    test::AllocationFailure failure;
    EXPECT_EQ(array.read(stream), -1);
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(log->lastText(), "Can't allocate an array of 2 elements of 4 bytes");
}

TEST(DynArray, WriteDwordsStopsAtTheFirstFailedWrite)
{
    const DynArray<uint32_t> array = arrayOf({1, 2});
    // With 0 good writes the count fails; with 1 the count goes through and the elements fail.
    // Both must hand back the stream's own -5.
    for (const int32_t goodCalls : {0, 1}) {
        test::FailingStream stream(goodCalls, -5);
        EXPECT_EQ(array.writeDwords(stream), -5) << goodCalls << " good writes";
    }
}

} // namespace
} // namespace kv
