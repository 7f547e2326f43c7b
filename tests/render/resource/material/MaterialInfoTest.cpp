// The stored material: written and read back byte for byte, and every cut
// of its stream refused with the first negative result.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvmaterial/MaterialSource.h"
#include "render/resource/material/MaterialInfo.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

// One material text is parsed, written to a memory stream and read back, first whole and then cut
// at every shorter length. The text names three of the four sources and leaves the lightmap out,
// so both present and absent references pass through the stream.
constexpr const char* SOURCE = "type 34\nlightGroup 1\nflags 2\nspecularColour 0.25 0.5 0.75\ngloss 8\n"
                               "alphaTest 1\nopacity 0.5\nblendKind 2\ntt3Scalar 0.75\nscaleA 3\nangle1 45\nstrength2 2\n"
                               "diffuse rock#h8x15\nterrain sand\nenvironment sky 1\n";

// The check on write() is an EXPECT because gtest's ASSERT macros can only be used in functions
// that return void.
std::string storedBytes(const MaterialInfo& info)
{
    MemoryStream stream;
    EXPECT_GT(info.write(stream), 0);
    return test::contentsOf(stream);
}

TEST(MaterialInfoTest, WriteThenReadGivesTheSameBytes)
{
    ScopedLogger log;
    const MaterialSourceResult source = parseMaterialSource(SOURCE);
    ASSERT_NE(source.info, nullptr) << source.error;
    const std::string bytes = storedBytes(*source.info);
    // The block, four presence bytes and three references.
    ASSERT_GT(bytes.size(), static_cast<size_t>(MaterialBlock::STORED_SIZE + MATERIAL_SOURCE_COUNT));
    MemoryStream in = test::memoryStreamOf(bytes);
    MaterialInfo read;
    // The result of read() is the number of bytes consumed, so equality with the full size shows
    // that nothing was left over.
    EXPECT_EQ(read.read(in), static_cast<int32_t>(bytes.size()));
    // Writing the copy again compares everything that is stored at once; the checks below then pin
    // down a few values by name.
    EXPECT_EQ(storedBytes(read), bytes);
    EXPECT_EQ(read.block.type, 34);
    EXPECT_EQ(read.block.specularColour[2], 0.75f);
    EXPECT_EQ(read.block.tt3Scalar, 0.75f);
    float atSixtyEight = 0.0f;
    // Copying the bytes avoids reading a float through a pointer into a character buffer, which
    // could break alignment and aliasing rules.
    std::memcpy(&atSixtyEight, bytes.data() + 68, sizeof atSixtyEight);
    EXPECT_EQ(atSixtyEight, 0.75f) << "the scalar sits at byte 68 of the block";
    EXPECT_EQ(read.sources[MATERIAL_SOURCE_DIFFUSE].name(), "rock#h8x15");
    EXPECT_FALSE(read.sources[MATERIAL_SOURCE_LIGHTMAP].present());
    EXPECT_EQ(read.sources[MATERIAL_SOURCE_ENVIRONMENT].kind(), TextureRef::KIND_CUBE);
}

TEST(MaterialInfoTest, AStreamCutAnywhereGivesANegativeResult)
{
    ScopedLogger log;
    const MaterialSourceResult source = parseMaterialSource(SOURCE);
    ASSERT_NE(source.info, nullptr) << source.error;
    const std::string bytes = storedBytes(*source.info);
    // The cuts run from an empty stream to one byte short of the end; the full length is left out
    // because it is the valid case.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryStream in = test::memoryStreamOf(bytes.substr(0, cut));
        // A new object for each cut keeps fields filled by an earlier partial read out of the next
        // attempt.
        MaterialInfo read;
        EXPECT_LT(read.read(in), 0);
    }
}

} // namespace
} // namespace kv
