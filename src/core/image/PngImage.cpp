/*
 * Reads and writes PNG data through libpng, using a PngImage of 8-bit rows as the stage between
 * the stream and the engine's ImageBuffer. Reading checks the signature, lets libpng reduce the
 * samples, sizes the arrays and fills them; toImage then reorders the channels into a picture or
 * merges them in as alpha. Writing goes the other way, from ImageBuffer to PngImage to stream.
 * Each libpng step that may jump sits in a small function that sets its own jump target and turns
 * the jump into false, so the callers can chain steps with && and destroy the session once at the
 * end.
 */
#include "core/image/PngImage.h"

#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "core/stream/DataStream.h"

#include <png.h>

#include <climits>
#include <cstring>

namespace kv {
namespace {

constexpr uint8_t SIGNATURE[PNG_SIGNATURE_SIZE] = {137, 80, 78, 71, 13, 10, 26, 10};

// ---------------------------------------------------------------------------
// Everything from here to the end of the anonymous namespace runs between a
// setjmp and libpng's long jump: plain locals only, no C++ object with a
// destructor, and messages formatted by the logger before any jump.

// The libpng structures of one read or write.
struct PngSession {
    // Both pointers stay null until created, which is how the destroy functions tell how far the
    // setup got.
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Carries the layout out of readHeader, where it describes rows after libpng's conversions, and
// into writeHeader. encodePng fills it by position, so the order of the fields matters.
struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    int bitDepth = 0;
    size_t rowBytes = 0;
};

// libpng requires that its error handler does not return. The jump lands in the setjmp of
// whichever step is running, which then logs its own line, so one failure usually leaves two
// messages.
void onError(png_structp png, png_const_charp message)
{
    logger().error("%s", message ? message : "");
    png_longjmp(png, 1);
}

// Returning normally lets libpng carry on, so a warning alone does not fail a read or write.
void onWarning(png_structp, png_const_charp message)
{
    logger().info("%s", message ? message : "");
}

// libpng expects exactly the requested number of bytes. The callback has no return value, so a
// short read is reported through png_error, which jumps out and does not come back.
void readFromStream(png_structp png, png_bytep data, size_t length)
{
    auto* const stream = static_cast<DataStream*>(png_get_io_ptr(png));
    if (!stream)
        png_error(png, "IO_ptr is not initialized before reading");
    if (length == 0)
        return;
    // The range test stands first so that the casts to int32_t are evaluated only for lengths that
    // fit.
    if (length > INT32_MAX || stream->read(data, static_cast<int32_t>(length)) != static_cast<int32_t>(length))
        png_error(png, "Read Error");
}

void writeToStream(png_structp png, png_bytep data, size_t length)
{
    auto* const stream = static_cast<DataStream*>(png_get_io_ptr(png));
    if (!stream)
        png_error(png, "IO_ptr is not initialized before writing");
    if (length == 0)
        return;
    if (length > INT32_MAX || stream->write(data, static_cast<int32_t>(length)) != static_cast<int32_t>(length))
        png_error(png, "Write Error");
}

// Streams need no flushing; without this libpng would flush its I/O pointer
// as a FILE.
void flushStream(png_structp) {}

// No jump target is needed yet, because the two create calls report failure by returning null. If
// only the second fails, the first structure stays in the session for destroyReader.
bool createReader(PngSession* session)
{
    session->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!session->png)
        return logger().error("PNG READER: png_create_read_struct failed");
    session->info = png_create_info_struct(session->png);
    if (!session->info)
        return logger().error("PNG READER: png_create_info_struct failed");
    return true;
}

// Reads the chunks before the image data and asks for 8-bit samples.
bool readHeader(PngSession* session, DataStream* stream, PngHeader* header)
{
    // Each step has to set the jump target again: the frame that made the previous setjmp has
    // returned, and jumping into it would be undefined.
    if (setjmp(png_jmpbuf(session->png)))
        return logger().error("PNG READER: Error during init_io");
    png_set_read_fn(session->png, stream, readFromStream);
    // readPng has already moved the stream past these bytes. Without this call libpng would look
    // for the signature where the first chunk begins.
    png_set_sig_bytes(session->png, static_cast<int>(PNG_SIGNATURE_SIZE));
    png_read_info(session->png, session->info);
    const int bitDepth = png_get_bit_depth(session->png, session->info);
    const int colourType = png_get_color_type(session->png, session->info);
    // Keeps the high byte of each sample, so 0xABCD becomes 0xAB.
    if (bitDepth == 16)
        png_set_strip_16(session->png);
    // Scales to the full range as well as widening: the 2-bit greys 0, 1, 2 and 3 become 0, 85,
    // 170 and 255.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(session->png);
    if (png_get_interlace_type(session->png, session->info) != PNG_INTERLACE_NONE)
        png_set_interlace_handling(session->png);
    // Has to follow the conversion requests and precede the getters below, which then describe the
    // converted rows. A 16-bit RGB row of 10 pixels, 60 bytes in the file, is reported as 30.
    png_read_update_info(session->png, session->info);
    header->width = png_get_image_width(session->png, session->info);
    header->height = png_get_image_height(session->png, session->info);
    header->colourType = png_get_color_type(session->png, session->info);
    header->bitDepth = png_get_bit_depth(session->png, session->info);
    header->rowBytes = png_get_rowbytes(session->png, session->info);
    return true;
}

// Needs one pointer per picture row, each to at least header.rowBytes bytes, which is what
// shapePng sets up.
bool readRows(PngSession* session, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(session->png)))
        return logger().error("PNG READER: Error during read_image");
    png_read_image(session->png, rows);
    return true;
}

// Runs after success and after failure at any step, so it accepts a session with neither structure
// or with only the first.
void destroyReader(PngSession* session)
{
    if (session->png)
        png_destroy_read_struct(&session->png, session->info ? &session->info : nullptr, nullptr);
}

bool createWriter(PngSession* session)
{
    session->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!session->png)
        return logger().error("PNG READER: png_create_write_struct failed");
    session->info = png_create_info_struct(session->png);
    if (!session->info)
        return logger().error("PNG READER: png_create_info_struct failed");
    return true;
}

bool attachWriter(PngSession* session, DataStream* stream)
{
    if (setjmp(png_jmpbuf(session->png)))
        return logger().error("PNG READER: Error during init_io");
    png_set_write_fn(session->png, stream, writeToStream, flushStream);
    return true;
}

bool writeHeader(PngSession* session, const PngHeader* header)
{
    if (setjmp(png_jmpbuf(session->png)))
        return logger().error("PNG READER: Error during writing header");
    png_set_IHDR(session->png, session->info, header->width, header->height, header->bitDepth, header->colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(session->png, session->info);
    return true;
}

bool writeRows(PngSession* session, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(session->png)))
        return logger().error("PNG READER: Error during writing bytes");
    png_write_image(session->png, rows);
    return true;
}

bool writeEnd(PngSession* session)
{
    if (setjmp(png_jmpbuf(session->png)))
        return logger().error("PNG READER: Error during end of write");
    // The null info means that no further metadata chunks are written after the pixels.
    png_write_end(session->png, nullptr);
    return true;
}

void destroyWriter(PngSession* session)
{
    if (session->png)
        png_destroy_write_struct(&session->png, session->info ? &session->info : nullptr);
}

// End of the code that runs under libpng's long jump.
// ---------------------------------------------------------------------------

// Sizes both arrays for height rows of rowBytes and points the rows into the
// pixels; false (logged) for a hostile size or a failed allocation.
bool shapePng(PngImage& png, uint32_t rowBytes)
{
    // The row length is passed as a width of one-byte pixels, so the checked product is rowBytes
    // times height.
    const int64_t bytes = checkedPixelBytes(rowBytes, png.height, 1);
    if (bytes < 0)
        return false;
    png.rowBytes = rowBytes;
    if (!png.rows.resize(static_cast<int32_t>(png.height)) || !png.pixels.resize(static_cast<int32_t>(bytes)))
        return logger().systemError("Can't allocate %lld bytes for a PNG image", static_cast<long long>(bytes));
    // The pointers are set only after the pixel array has its final size, and the offset is
    // computed in size_t. With rows of 30 bytes, row 2 starts at byte 60.
    for (uint32_t y = 0; y < png.height; ++y)
        png.rows[static_cast<int32_t>(y)] = png.pixels.data() + static_cast<size_t>(y) * rowBytes;
    return true;
}

// Zero marks a colour type that toImage refuses; the reader itself doesn't reject it.
int32_t channelsOf(uint8_t colourType)
{
    switch (colourType) {
    case PNG_COLOUR_GREY:
        return 1;
    case PNG_COLOUR_RGB:
        return 3;
    case PNG_COLOUR_RGBA:
        return 4;
    default:
        return 0;
    }
}

bool readPngBody(DataStream& stream, PngImage& png)
{
    PngSession session;
    PngHeader header;
    bool ok = createReader(&session) && readHeader(&session, &stream, &header);
    if (ok) {
        png.width = header.width;
        png.height = header.height;
        png.colourType = static_cast<uint8_t>(header.colourType);
        png.bitDepth = static_cast<uint8_t>(header.bitDepth);
        // The order matters: the declared size is judged before anything is allocated for it,
        // rowBytes is known to fit before it is narrowed, and the rows exist before libpng fills
        // them.
        ok = checkedDeclaredSize(header.width, header.height) && header.rowBytes <= UINT32_MAX &&
             shapePng(png, static_cast<uint32_t>(header.rowBytes)) &&
             readRows(&session, png.rows.data());
    }
    destroyReader(&session);
    return ok;
}

} // namespace

void PngImage::release()
{
    rows.release();
    pixels.release();
    width = 0;
    height = 0;
    colourType = 0;
    bitDepth = 0;
    rowBytes = 0;
}

bool hasPngSignature(const uint8_t* bytes, size_t size)
{
    return bytes && size >= PNG_SIGNATURE_SIZE && std::memcmp(bytes, SIGNATURE, PNG_SIGNATURE_SIZE) == 0;
}

bool readPng(DataStream& stream, PngImage& png)
{
    uint8_t signature[PNG_SIGNATURE_SIZE] = {};
    // The signature is only peeked at: whatever was read is stepped back over, so a stream that
    // turns out not to be a PNG is left where it was.
    const int32_t got = stream.read(signature, static_cast<int32_t>(PNG_SIGNATURE_SIZE));
    if (got > 0)
        stream.seek(-got, STREAM_CURRENT);
    if (got < static_cast<int32_t>(PNG_SIGNATURE_SIZE))
        return logger().error("PNG READER: File could not be read");
    if (!hasPngSignature(signature, PNG_SIGNATURE_SIZE))
        return false;
    stream.seek(static_cast<int32_t>(PNG_SIGNATURE_SIZE), STREAM_CURRENT);
    // The old contents go only once the signature matches. A stream without it leaves png as it
    // was, while a failure in the body leaves it empty.
    png.release();
    if (!readPngBody(stream, png)) {
        png.release();
        return false;
    }
    return true;
}

// Without asAlpha the PNG replaces the picture; with it only the mask is taken, from grey or from
// the alpha of RGBA. The checks come before the image is touched, since the pixel loop trusts the
// row pointers and sizes.
bool PngImage::toImage(ImageBuffer& image, bool asAlpha, bool mono) const
{
    const int32_t channels = channelsOf(colourType);
    if (asAlpha && colourType == PNG_COLOUR_RGB)
        return logger().error("PNG READER: Can't load alpha from PNG");
    if (channels == 0 || bitDepth != 8 || (asAlpha && channels == 3))
        return logger().error("PNG READER: wrong PNG color scheme");
    // A hand-made PngImage must still describe its own pixels.
    if (int64_t{rowBytes} < int64_t{width} * channels ||
        int64_t{pixels.count()} < int64_t{rowBytes} * height || rows.count() != static_cast<int32_t>(height))
        return logger().error("PNG READER: wrong data structure");
    if (width > INT32_MAX || height > INT32_MAX)
        return logger().error("PNG READER: wrong data structure");
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);

    int32_t bytesPerPixel = 0;
    uint32_t flags = 0;
    if (!asAlpha) {
        bytesPerPixel = colourType == PNG_COLOUR_RGBA ? 4 : 3;
        flags = colourType == PNG_COLOUR_RGBA ? IMAGE_ALPHA : 0;
    } else {
        // An empty image has no size to match and simply takes that of the mask.
        if (!image.empty()) {
            if (image.width() != w || image.height() != h) {
                return logger().error(
                    "PNG READER: Can't load alpha. Image size is different: expected [%ix%i] but found [%ix%i]",
                    image.width(), image.height(), w, h);
            }
            // The colour stays, so it must be there as pixels of the kept size.
            if (!image.decodeRle() || !image.setAlphaChannel(true, mono, 0))
                return false;
            if (!mono && image.bytesPerPixel() == 1 &&
                (!image.setAlphaChannel(false, false, 0) || !image.setAlphaChannel(true, false, 0)))
                return false;
        }
        bytesPerPixel = mono ? 1 : 4;
        // The RLE flag is cleared because the loop below writes plain pixels; the image's other
        // flags are kept.
        flags = (image.flags() | IMAGE_ALPHA) & ~IMAGE_RLE;
    }
    // The negative test comes first, so w * bytesPerPixel is computed only for an accepted size.
    // Rows are laid out without padding: 10 pixels of 4 bytes give a stride of 40.
    const int64_t bytes = checkedPixelBytes(w, h, bytesPerPixel);
    if (bytes < 0 || !image.setLayout(w, h, bytesPerPixel, flags, w * bytesPerPixel, static_cast<int32_t>(bytes)))
        return false;

    const size_t alphaByte = mono ? 0 : 3;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = rows[y];
        uint8_t* out = image.row(y);
        for (int32_t x = 0; x < w; ++x, in += channels, out += bytesPerPixel) {
            if (asAlpha) {
                // The mask is the last channel of the source, index 0 for grey and 3 for RGBA. In
                // a four-byte image only byte 3 is written, which preserves the colour.
                out[alphaByte] = in[channels - 1];
            } else if (channels == 1) {
                out[0] = out[1] = out[2] = in[0];
            } else {
                // PNG stores red first and the image blue first, so 10, 20, 30 becomes 30, 20, 10.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                if (channels == 4)
                    out[3] = in[3];
            }
        }
    }
    return true;
}

bool encodePng(const ImageBuffer& image, DataStream& stream)
{
    // Declared out here because source may point to it, so it has to live until the rows are
    // copied.
    ImageBuffer expanded;
    const ImageBuffer* const source = unpackedImage(image, expanded);
    if (!source)
        return false;
    const int32_t bytesPerPixel = source->bytesPerPixel();
    // One-byte masks are refused here; only three- and four-byte pixels have a matching PNG colour
    // type below.
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || !source->hasPixels())
        return logger().error("PNG READER: wrong data structure");

    PngImage png;
    png.width = static_cast<uint32_t>(source->width());
    png.height = static_cast<uint32_t>(source->height());
    png.colourType = bytesPerPixel == 4 ? PNG_COLOUR_RGBA : PNG_COLOUR_RGB;
    png.bitDepth = 8;
    // Rows take the source's stride, padding included. libpng works out its own row length from
    // the width and colour type, so padding at the end of a row is not written.
    if (!shapePng(png, static_cast<uint32_t>(source->stride())))
        return false;
    for (int32_t y = 0; y < source->height(); ++y) {
        const uint8_t* in = source->row(y);
        uint8_t* out = png.rows[y];
        for (int32_t x = 0; x < source->width(); ++x, in += bytesPerPixel, out += bytesPerPixel) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (bytesPerPixel == 4)
                out[3] = in[3];
        }
    }

    PngSession session;
    const PngHeader header{png.width, png.height, png.colourType, png.bitDepth, png.rowBytes};
    // The chain stops at the first failure, and the order is the one libpng needs: output
    // function, header, rows, end. Bytes go to the stream as they are produced, so a late failure
    // leaves a partial PNG there.
    const bool ok = createWriter(&session) && attachWriter(&session, &stream) && writeHeader(&session, &header) &&
                    writeRows(&session, png.rows.data()) && writeEnd(&session);
    destroyWriter(&session);
    return ok;
}

} // namespace kv
