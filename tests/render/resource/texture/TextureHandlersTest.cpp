// Texture handlers on the null device: the creation ladder (sizes, pools,
// filters and retries), the compressed kind's colour and alpha sources, the
// requested formats in memory reports, and damaged source files.
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"
#include "render/resource/texture/DXFileTextureHandler.h"
#include "render/resource/texture/DXMovieTextureHandler.h"
#include "render/resource/texture/DXPackedTextureHandler.h"
#include "render/resource/texture/TextureNames.h"

#include "core/image/ImageFile.h"
#include "kvimage/DdsWriter.h"
#include "kvimage/TextureFixtures.h"
#include "support/TempDir.h"
#include "render/resource/texture/TextureHandlerFixture.h"

#include <cstring>

namespace kv {
namespace {

using namespace platform;

// Builds small source files in memory or in a temporary folder, lets a handler load them on the
// null device, and then checks the texture, the counted device calls and the log. The helpers
// encode test pictures as DDS, JPEG or PNG; the packed and compressed kinds read them from the
// fixture's file table by name, the file kind from a real path. Device refusals are scripted
// through the null system, so the retry ladder can be followed call by call. Texture type, usage
// flags and the environment's details and quality are set before load(), because the outcome
// depends on them.
std::string ddsOf(int32_t width, int32_t height, int32_t levels = 1)
{
    size_t bytes = 0;
    int32_t w = width;
    int32_t h = height;
    // Adds up the payload of the whole mip chain at 4 bytes per texel, each side halving but not
    // below 1, so that the size fits the header's level count. For 16x16 with 3 levels that is
    // 1024 + 256 + 64 = 1344 bytes.
    for (int32_t level = 0; level < levels; ++level) {
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return writeDds({GFX_FORMAT_A8R8G8B8, width, height, levels, false}, std::string(bytes, '\x40'));
}

std::string jpegOf(int32_t width, int32_t height)
{
    ImageBuffer picture = quadrantPicture(width, height);
    return encodedPicture(picture, IMAGE_FORMAT_JPEG);
}

std::string pngOf(int32_t width, int32_t height)
{
    ImageBuffer picture = quadrantPicture(width, height);
    return encodedPicture(picture, IMAGE_FORMAT_PNG);
}

class TextureHandlersTest : public test::TextureHandlerFixture {
protected:
    // Asks the created texture itself, so the pool compared is the one the device gave and not the
    // one the handler requested. It needs a loaded 2D handler, since the texture is dereferenced
    // unchecked.
    GfxSurfaceDesc level0(const DXTextureHandler& handler)
    {
        GfxSurfaceDesc desc;
        EXPECT_EQ(handler.texture2D()->levelDesc(0, &desc), GFX_OK);
        return desc;
    }
    // Reads one texel of level 0, which must have 4 bytes per texel. Rows are stepped by the
    // pitch, since a locked row may be longer than width * 4. On a little-endian machine the value
    // reads 0xAARRGGBB, so the lowest byte is blue and the top one alpha. The level is unlocked
    // before returning, so the helper can be called several times on one texture.
    uint32_t texel(const DXTextureHandler& handler, int32_t x, int32_t y)
    {
        GfxLockedRect locked;
        EXPECT_EQ(handler.texture2D()->lockRect(0, &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
        uint32_t value = 0;
        std::memcpy(&value, locked.bits + y * locked.pitch + x * 4, 4);
        EXPECT_EQ(handler.texture2D()->unlockRect(0), GFX_OK);
        return value;
    }
    // Counts creations since the call log was last cleared, so a test that compares exact numbers
    // has to clear it first.
    int32_t createCalls() { return system.log().count("createTexture"); }
};

// Runs the size rules through both kinds of handler. Halving applies to both sides and keeps the
// proportions: 4096x1024 becomes 2048x512 although the height alone would have fitted, and
// 1500x900 needs one halving to 750x450 to get below 1024. Details 0 ends in the managed pool and
// details 2 in the default pool, while quality 2 lifts the limit that low details would set.
TEST_F(TextureHandlersTest, SourcesAreCreatedAtTheSizeAndPoolTheSettingsAllow)
{
    files.put("wide.dds", ddsOf(4096, 1024));
    files.put("photo.jpg", jpegOf(1500, 900));
    const struct {
        const char* what;
        int32_t kind;
        const char* name;
        int32_t details;
        int32_t quality;
        int32_t width;
        int32_t height;
        GfxPool pool;
    } cases[] = {
        {"a DDS beyond the device is halved to fit", TEXTURE_KIND_PACKED, "wide", 2, 1, 2048, 512, GFX_POOL_DEFAULT},
        {"low details keep at most 1024 texels", TEXTURE_KIND_COMPRESSED, "photo", 0, 1, 750, 450, GFX_POOL_MANAGED},
        {"top quality keeps the size", TEXTURE_KIND_COMPRESSED, "photo", 0, 2, 1500, 900, GFX_POOL_MANAGED},
        {"higher details use the default pool", TEXTURE_KIND_COMPRESSED, "photo", 2, 1, 1500, 900, GFX_POOL_DEFAULT},
    };
    for (const auto& c : cases) {
        environment.details = c.details;
        environment.quality = c.quality;
        std::unique_ptr<DXTextureHandler> handler;
        if (c.kind == TEXTURE_KIND_PACKED)
            handler = std::make_unique<DXPackedTextureHandler>(environment, c.name);
        else
            handler = std::make_unique<DXCompressedPackedTextureHandler>(environment, c.name);
        handler->setTextureType(TEXTURE_TYPE_2D);
        // Stops the test on failure, because the size and pool checks below need a texture. The
        // last log line is added to the message since it usually carries the reason.
        ASSERT_TRUE(handler->load()) << c.what << ": " << log->lastText();
        EXPECT_EQ(handler->width(), c.width) << c.what;
        EXPECT_EQ(handler->height(), c.height) << c.what;
        EXPECT_EQ(level0(*handler).pool, c.pool) << c.what;
    }
    EXPECT_TRUE(logged("Texture [wide] too big (4096x1024), current hardware support only (2048x2048). Reduce to "
                       "(2048x512)"));
}

TEST_F(TextureHandlersTest, AShrunkDdsIsFilteredLinearly)
{
    // Columns alternate black and white: a linear filter averages them to
    // grey where cutting or the nearest texel would keep black or white.
    std::string payload;
    // Every texel is opaque and only its colour alternates. The explicit length of 4 is needed
    // because the black texel starts with zero bytes, at which a plain C string would end.
    for (int32_t y = 0; y < 1024; ++y)
        for (int32_t x = 0; x < 4096; ++x)
            payload += x % 2 == 0 ? std::string("\x00\x00\x00\xFF", 4) : std::string("\xFF\xFF\xFF\xFF", 4);
    files.put("stripes.dds", writeDds({GFX_FORMAT_A8R8G8B8, 4096, 1024, 1, false}, payload));
    DXPackedTextureHandler handler(environment, "stripes");
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    // Halving the width puts one black and one white column under each new texel, so the mean is
    // 255 / 2 = 127.5, near 0x80. The tolerance of 2 leaves room for rounding, yet 0x00 and 0xFF
    // stay far outside it.
    const uint32_t grey = texel(handler, 100, 100) & 0xFF;
    EXPECT_NEAR(static_cast<int32_t>(grey), 0x80, 2);
}

// Counts how many creations are tried when each one is refused. The first request, the library's
// format and the managed pool make three attempts, which is where the 8x8 file ends because it may
// not shrink. The 64x64 file goes on for four more, 7 in all. Starting in the managed pool leaves
// out the change of pool, hence 6.
TEST_F(TextureHandlersTest, ARefusedCreationWalksTheLadder)
{
    files.put("big.dds", ddsOf(64, 64));
    files.put("tiny.dds", ddsOf(8, 8));
    const struct {
        const char* what;
        const char* name;
        int32_t details;
        int32_t attempts;
        bool cannotReduce;
    } cases[] = {
        {"from the default pool", "big", 2, 7, false},
        {"from the managed pool", "big", 0, 6, false},
        {"halving below 8 stops at once", "tiny", 2, 3, true},
    };
    // The refusal stays in force for all cases, so it is scripted once, whereas both logs are
    // cleared per case to keep the counts and messages apart.
    system.script().failAlways("createTexture", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    for (const auto& c : cases) {
        environment.details = c.details;
        log->clear();
        system.log().clear();
        DXPackedTextureHandler handler(environment, c.name);
        handler.setTextureType(TEXTURE_TYPE_2D);
        EXPECT_FALSE(handler.load()) << c.what;
        EXPECT_EQ(handler.texture(), nullptr) << c.what;
        EXPECT_EQ(createCalls(), c.attempts) << c.what;
        EXPECT_EQ(logged(std::string("Can't reduce image [") + c.name + "] more"), c.cannotReduce) << c.what;
        EXPECT_TRUE(logged(std::string("Cannot allocate texture [") + c.name + "]. Reason: ["
                           + gfxResultText(GFX_ERR_OUT_OF_VIDEO_MEMORY) + "]"))
            << c.what;
    }
}

// Three refusals use up the attempts at 64x64, so the fourth creation is the first to succeed. By
// then the pool has already changed, which is why the result is both 32x32 and managed: a step
// once taken is kept by the later ones.
TEST_F(TextureHandlersTest, TheLadderEndsInTheFirstPoolAndSizeThatWorks)
{
    files.put("big.dds", ddsOf(64, 64));
    environment.resourceLog = true;
    // The first request, the library's format and the managed pool fail.
    system.script().failNext("createTexture", GFX_ERR_OUT_OF_VIDEO_MEMORY, 3);
    DXPackedTextureHandler handler(environment, "big");
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    EXPECT_EQ(handler.width(), 32);
    EXPECT_EQ(level0(handler).pool, GFX_POOL_MANAGED);
    EXPECT_TRUE(logged("Failed allocate image [big] 64x64"));
    EXPECT_TRUE(logged("Adopt image [big] format to current hardware"));
    EXPECT_TRUE(logged("Change image [big] pool to MANAGED"));
    EXPECT_TRUE(logged("Reduce image [big] size to 32x32"));
}

// The requested format follows from the sources found: with a PNG it is DXT5 and alpha is
// reported, with a JPEG alone it is DXT1 without alpha. The uncompressed usage flag replaces the
// format by A8R8G8B8 but leaves the alpha answer as it was.
TEST_F(TextureHandlersTest, CompressedKindTakesColourFromTheJpegAndAlphaFromThePng)
{
    files.put("both.jpg", jpegOf(16, 16));
    files.put("both.png", pngOf(16, 16));
    files.put("maskonly.png", pngOf(16, 16));
    files.put("colouronly.jpg", jpegOf(16, 16));
    const struct {
        const char* name;
        uint32_t usage;
        GfxFormat requested;
        bool alpha;
    } cases[] = {
        {"both", 0, GFX_FORMAT_DXT5, true},
        {"maskonly", 0, GFX_FORMAT_DXT5, true},
        {"colouronly", 0, GFX_FORMAT_DXT1, false},
        {"both", DXTextureHandler::USAGE_UNCOMPRESSED, GFX_FORMAT_A8R8G8B8, true},
    };
    for (const auto& c : cases) {
        DXCompressedPackedTextureHandler handler(environment, c.name);
        handler.setTextureType(TEXTURE_TYPE_2D);
        handler.setUsageFlags(c.usage);
        ASSERT_TRUE(handler.load()) << c.name << ": " << log->lastText();
        EXPECT_EQ(handler.requestedFormat(), c.requested) << c.name;
        EXPECT_EQ(handler.hasAlpha(), c.alpha) << c.name;
        // The picture handed over has one level, as its file says.
        EXPECT_EQ(handler.texture()->levelCount(), 1) << c.name;
    }
    // The log is not cleared between the cases, so these checks cover all four loads. A missing
    // JPEG goes unreported as long as the PNG can supply the picture.
    EXPECT_FALSE(logged("Missed texture [both.jpg]"));
    EXPECT_FALSE(logged("Missed texture [maskonly.jpg]"));
}

// Without a JPEG the PNG's own colours are ignored and white takes their place. The two corners
// differ in alpha alone: 255 at (0, 7) and 0 at (7, 0), so the second one still has to be white
// underneath.
TEST_F(TextureHandlersTest, APngAloneGivesWhiteWithItsAlpha)
{
    files.put("mask.png", pngOf(8, 8));
    DXCompressedPackedTextureHandler handler(environment, "mask");
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    EXPECT_EQ(texel(handler, 0, 7), 0xFFFFFFFFu); // the quadrant picture's alpha is 255 on the left
    EXPECT_EQ(texel(handler, 7, 0) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(texel(handler, 7, 0) >> 24, 0u);
}

// When neither source exists, the compressed kind names the JPEG in its message, although a PNG
// would have served as well.
TEST_F(TextureHandlersTest, MissingSourcesAreReportedByName)
{
    DXCompressedPackedTextureHandler compressed(environment, "nothing");
    compressed.setTextureType(TEXTURE_TYPE_2D);
    EXPECT_FALSE(compressed.load());
    EXPECT_EQ(log->lastText(), "Missed texture [nothing.jpg]");
    DXPackedTextureHandler packed(environment, "nothing");
    packed.setTextureType(TEXTURE_TYPE_2D);
    EXPECT_FALSE(packed.load());
    EXPECT_EQ(log->lastText(), "Missed texture [nothing.dds]");
}

// The size is worked out from the requested format and not from what is stored: 16 * 16 / 2 = 128
// bytes of texels plus 128 for the single level makes 256 bytes, which the log prints as 0.250 Kb.
TEST_F(TextureHandlersTest, MemoryReportsUseTheRequestedFormat)
{
    files.put("photo.jpg", jpegOf(16, 16));
    environment.resourceLog = true;
    environment.details = 0;
    DXCompressedPackedTextureHandler handler(environment, "photo");
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    // Stored uncompressed, counted as the DXT1 asked for: half a byte per
    // texel and 128 bytes for the level.
    EXPECT_EQ(handler.memorySize(), 128 + 128);
    EXPECT_EQ(loggedStartingWith("(#) +"),
        "(#) +0.250 Kb [photo] (D3DFMT_DXT1)  16x16 x1 [D3DPOOL_MANAGED Texture memory]");
}

// The neighbours 117 and 118 show that formats are matched by exact value: the first has a name,
// the second falls to the unknown text. Pools 4 and -1 do the same on both sides of the known
// pools, so a negative value must not be used as an index.
TEST_F(TextureHandlersTest, NamesAreThoseOfTheOriginalInterface)
{
    const struct {
        uint32_t format;
        const char* name;
    } formats[] = {
        {GFX_FORMAT_R8G8B8, "D3DFMT_R8G8B8"},
        {GFX_FORMAT_L8, "D3DFMT_L8"},
        {117, "D3DFMT_CxV8U8"},
        {GFX_FORMAT_DXT5, "D3DFMT_DXT5"},
        {gfxFourCc('G', 'R', 'G', 'B'), "D3DFMT_G8R8_G8B8"},
        {118, "Unknown Format"},
        {0, "Unknown Format"},
    };
    for (const auto& f : formats)
        EXPECT_STREQ(formatName(f.format), f.name) << f.format;
    EXPECT_STREQ(poolName(GFX_POOL_SYSTEMMEM), "D3DPOOL_SYSTEMMEM");
    EXPECT_STREQ(poolName(4), "Unknown Pool");
    EXPECT_STREQ(poolName(-1), "Unknown Pool");
}

// The name is the file's base name without folder and extension, and both name and alpha are
// available before load(). The picture is 8x4 so that swapped sides would show. Constructing a
// handler for a missing file is allowed; the failure comes from load().
TEST_F(TextureHandlersTest, FileKindMapsItsFileAndNamesItselfAfterIt)
{
    test::TempDir dir;
    ImageBuffer picture = quadrantPicture(8, 4);
    dir.write("art/splash.tga", encodedPicture(picture, IMAGE_FORMAT_TGA));
    DXFileTextureHandler handler(environment, dir.file("art/splash.tga"));
    EXPECT_EQ(handler.name(), "splash");
    EXPECT_TRUE(handler.hasAlpha());
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    EXPECT_EQ(handler.width(), 8);
    EXPECT_EQ(handler.height(), 4);
    DXFileTextureHandler missing(environment, dir.file("art/none.tga"));
    missing.setTextureType(TEXTURE_TYPE_2D);
    EXPECT_FALSE(missing.load());
}

// inspect() settles the alpha question without creating a texture. The 4x4 pictures are one block
// each, 8 bytes for DXT1 and 16 for DXT5. The known flag is checked as well, since a false
// hasAlpha() alone could also mean that nobody has looked yet.
TEST_F(TextureHandlersTest, DdsAlphaComesFromItsFormat)
{
    files.put("opaque.dds", writeDds({GFX_FORMAT_DXT1, 4, 4, 1, false}, std::string(8, '\0')));
    files.put("clear.dds", writeDds({GFX_FORMAT_DXT5, 4, 4, 1, false}, std::string(16, '\0')));
    DXPackedTextureHandler opaque(environment, "opaque");
    opaque.inspect();
    EXPECT_FALSE(opaque.hasAlpha());
    EXPECT_NE(opaque.flags() & DXTextureHandler::FLAG_ALPHA_KNOWN, 0u);
    DXPackedTextureHandler clear(environment, "clear");
    clear.inspect();
    EXPECT_TRUE(clear.hasAlpha());
}

// Runs every damaged variant of four file types through the handler that reads that type. Each
// must fail to load, leave no texture behind and log something; the log is cleared per variant so
// that an earlier message cannot satisfy the last check.
TEST_F(TextureHandlersTest, DamagedSourcesFailTheirHandlerCleanly)
{
    ImageBuffer picture = quadrantPicture(16, 16);
    const struct {
        int32_t type;
        const char* extension;
        std::string file;
    } readers[] = {
        {TEXTURE_FIXTURE_DDS, ".dds", ddsOf(16, 16, 3)},
        {TEXTURE_FIXTURE_PNG, ".png", encodedPicture(picture, IMAGE_FORMAT_PNG)},
        {TEXTURE_FIXTURE_JPEG, ".jpg", encodedPicture(picture, IMAGE_FORMAT_JPEG)},
        {TEXTURE_FIXTURE_TGA, ".tga", encodedPicture(picture, IMAGE_FORMAT_TGA)},
    };
    test::TempDir dir;
    for (const auto& reader : readers) {
        for (const DamagedFile& damaged : damagedVariants(reader.file, reader.type)) {
            const std::string what = std::string(reader.extension) + " " + damaged.what;
            log->clear();
            std::unique_ptr<DXTextureHandler> handler;
            if (reader.type == TEXTURE_FIXTURE_DDS) {
                files.put("damaged.dds", damaged.bytes);
                handler = std::make_unique<DXPackedTextureHandler>(environment, "damaged");
            } else if (reader.type == TEXTURE_FIXTURE_TGA) {
                // The file kind takes a path on disk, so this variant is written to the temporary
                // folder, overwriting the one before.
                dir.write("damaged.tga", damaged.bytes);
                handler = std::make_unique<DXFileTextureHandler>(environment, dir.file("damaged.tga"));
            } else {
                files.put(std::string("damaged") + reader.extension, damaged.bytes);
                handler = std::make_unique<DXCompressedPackedTextureHandler>(environment, "damaged");
            }
            handler->setTextureType(TEXTURE_TYPE_2D);
            EXPECT_FALSE(handler->load()) << what;
            EXPECT_EQ(handler->texture(), nullptr) << what;
            EXPECT_GT(log->recordCount(), 0) << what;
            // Empties the file table, because the compressed kind looks for both a JPEG and a PNG
            // of the same name. A damaged PNG left over from the previous reader could otherwise
            // cause the failure expected of the JPEG.
            files = test::MemoryTextureFiles();
        }
    }
}

TEST_F(TextureHandlersTest, MoviesWaitForTheirPlayer)
{
    // No movie player exists yet: a movie texture does not load, and a
    // companion movie does not start, but the still image stays usable.
    DXMovieTextureHandler movie(environment, "intro");
    EXPECT_FALSE(movie.load());
    EXPECT_FALSE(movie.hasMovie());
    // The frame texture is made directly from a size, so it works even though load() has just
    // failed.
    ASSERT_TRUE(movie.createFrameTexture(320, 240, false));
    EXPECT_EQ(movie.requestedFormat(), GFX_FORMAT_X8R8G8B8);
    EXPECT_EQ(movie.width(), 320);
    EXPECT_EQ(level0(movie).pool, GFX_POOL_MANAGED);

    files.put("poster.jpg", jpegOf(8, 8));
    DXCompressedPackedTextureHandler poster(environment, "poster");
    poster.setTextureType(TEXTURE_TYPE_2D);
    EXPECT_FALSE(poster.startMovie());
    files.put("poster.ogv", "not played");
    // The second attempt has a companion file present, which shows that finding it is not enough
    // to start a movie.
    EXPECT_FALSE(poster.startMovie());
    EXPECT_FALSE(poster.hasMovie());
    EXPECT_TRUE(poster.load());
}

} // namespace
} // namespace kv
