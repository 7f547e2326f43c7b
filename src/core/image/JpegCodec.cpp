#include "core/image/JpegCodec.h"

#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "platform/PortingChoices.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace kv {
namespace {

constexpr size_t MIN_WORK_BUFFER = 1024;
// libjpeg's own working memory (coefficient buffers of progressive files);
// beyond it the library fails instead of asking the system for more.
constexpr long LIBRARY_MEMORY_LIMIT = 1L << 30;
constexpr int32_t ERROR_BUFFER_SIZE = 1024;

void debugOutput(const char* text)
{
    if constexpr (platform::DEBUG_OUTPUT_TO_STDERR)
        std::fprintf(stderr, "%s\n", text);
}

// ---------------------------------------------------------------------------
// Everything from here to the end of the anonymous namespace runs between a
// setjmp and libjpeg's long jump: plain locals only, no C++ object with a
// destructor.

// The standard error manager followed by the jump target of the operation
// and the library's own handler of messages.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    void (*standardEmit)(j_common_ptr, int);
};
static_assert(offsetof(JpegErrorManager, base) == 0, "libjpeg sees only the standard part");

void outputMessage(j_common_ptr info)
{
    char message[ERROR_BUFFER_SIZE] = {};
    static_assert(ERROR_BUFFER_SIZE >= JMSG_LENGTH_MAX);
    (*info->err->format_message)(info, message);
    debugOutput(message);
}

void exitOnError(j_common_ptr info)
{
    outputMessage(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Compressed data that ends before the picture does is an error, not the
// library's warning: it would make up every missing pixel, and a file of a
// hundred bytes that declares millions of them would take seconds to show
// grey.
void emitMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF))
        exitOnError(info);
    (*reinterpret_cast<JpegErrorManager*>(info->err)->standardEmit)(info, level);
}

jpeg_error_mgr* useErrorManager(JpegErrorManager* errors)
{
    jpeg_std_error(&errors->base);
    errors->standardEmit = errors->base.emit_message;
    errors->base.error_exit = exitOnError;
    errors->base.output_message = outputMessage;
    errors->base.emit_message = emitMessage;
    return &errors->base;
}

// The source is the whole file from the start; running out of it is an error,
// so the library never reads past the block.
void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void skipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* const source = info->src;
    const size_t skipped = std::min(static_cast<size_t>(count), source->bytes_in_buffer);
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}

void termSource(j_decompress_ptr) {}

// The compressed bytes; the block grows when the library fills it.
struct JpegOutput {
    uint8_t* buffer = nullptr;
    size_t capacity = 0;
    size_t size = 0;
};

struct JpegDestination {
    jpeg_destination_mgr base;
    JpegOutput* output;
};
static_assert(offsetof(JpegDestination, base) == 0, "libjpeg sees only the standard part");

void initDestination(j_compress_ptr) {}

// Called when the block is full: doubles it and hands the library the new half.
boolean growDestination(j_compress_ptr info)
{
    auto* const destination = reinterpret_cast<JpegDestination*>(info->dest);
    JpegOutput* const output = destination->output;
    const size_t old = output->capacity;
    auto* const grown = old <= SIZE_MAX / 2 ? static_cast<uint8_t*>(RawAllocator::allocate(old * 2)) : nullptr;
    if (!grown)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    std::memcpy(grown, output->buffer, old);
    RawAllocator::release(output->buffer);
    output->buffer = grown;
    output->capacity = old * 2;
    destination->base.next_output_byte = grown + old;
    destination->base.free_in_buffer = old;
    return TRUE;
}

void termDestination(j_compress_ptr) {}

// Compresses into output->buffer (capacity bytes from the raw allocator, which
// this may replace by a larger block). On failure output->buffer still owns
// whatever block is current.
bool compressInto(const ImageBuffer* image, int quality, JpegOutput* output)
{
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    JpegDestination destination{};
    info.err = useErrorManager(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.base.next_output_byte = output->buffer;
    destination.base.free_in_buffer = output->capacity;
    destination.base.init_destination = initDestination;
    destination.base.empty_output_buffer = growDestination;
    destination.base.term_destination = termDestination;
    destination.output = output;
    info.dest = &destination.base;

    info.image_width = static_cast<JDIMENSION>(image->width());
    info.image_height = static_cast<JDIMENSION>(image->height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);

    const int32_t bytesPerPixel = image->bytesPerPixel();
    const JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                      info.image_width * 3, 1);
    while (info.next_scanline < info.image_height) {
        const uint8_t* in = image->row(static_cast<int32_t>(info.next_scanline));
        JSAMPLE* out = line[0];
        for (JDIMENSION x = 0; x < info.image_width; ++x, in += bytesPerPixel, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        jpeg_write_scanlines(&info, line, 1);
    }
    jpeg_finish_compress(&info);
    output->size = output->capacity - destination.base.free_in_buffer;
    jpeg_destroy_compress(&info);
    return true;
}

bool decompressInto(const uint8_t* bytes, size_t size, ImageBuffer* image, bool withAlpha)
{
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    jpeg_source_mgr source{};
    info.err = useErrorManager(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = LIBRARY_MEMORY_LIMIT;
    source.next_input_byte = bytes;
    source.bytes_in_buffer = size;
    source.init_source = initSource;
    source.fill_input_buffer = fillInput;
    source.skip_input_data = skipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    info.src = &source;

    jpeg_read_header(&info, TRUE);
    // Refused before the library allocates anything for the picture.
    if (checkedPixelBytes(info.image_width, info.image_height, withAlpha ? 4 : 3) < 0 ||
        !checkedDeclaredSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.dct_method = JDCT_IFAST;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 ||
        !image->allocate(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height),
                         withAlpha)) {
        jpeg_destroy_decompress(&info);
        return false;
    }

    const int32_t bytesPerPixel = image->bytesPerPixel();
    const JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                      info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        const auto y = static_cast<int32_t>(info.output_scanline);
        if (jpeg_read_scanlines(&info, line, 1) != 1) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        const JSAMPLE* in = line[0];
        uint8_t* out = image->row(y);
        for (JDIMENSION x = 0; x < info.output_width; ++x, in += 3, out += bytesPerPixel) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (withAlpha)
                out[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// End of the code that runs under libjpeg's long jump.
// ---------------------------------------------------------------------------

} // namespace

bool hasJpegSignature(const uint8_t* bytes, size_t size)
{
    return bytes && size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

bool compressJpeg(const ImageBuffer& image, int32_t quality, JpegBlock& out, size_t capacity)
{
    out = JpegBlock();
    ImageBuffer expanded;
    const ImageBuffer* const source = unpackedImage(image, expanded);
    if (!source)
        return false;
    if ((source->bytesPerPixel() != 3 && source->bytesPerPixel() != 4) || !source->hasPixels()) {
        return logger().error("Can't write a JPEG of %ix%i pixels of %i bytes", source->width(), source->height(),
                              source->bytesPerPixel());
    }
    if (capacity == 0) {
        const size_t pixels = static_cast<size_t>(source->width()) * static_cast<size_t>(source->height());
        capacity = std::max(4 * pixels, MIN_WORK_BUFFER);
    }
    JpegOutput output;
    output.buffer = static_cast<uint8_t*>(RawAllocator::allocate(capacity));
    output.capacity = capacity;
    if (!output.buffer)
        return logger().systemError("Can't allocate %zu bytes to compress a JPEG", capacity);
    const bool compressed = compressInto(source, std::clamp(quality, 1, 100), &output);
    // Whatever block is current belongs to the result now, also on failure.
    out.bytes.reset(output.buffer);
    if (!compressed) {
        out = JpegBlock();
        return logger().error("Can't compress a JPEG of %ix%i pixels", source->width(), source->height());
    }
    out.size = output.size;
    return true;
}

int32_t encodeJpeg(const ImageBuffer& image, DataStream& stream, int32_t quality)
{
    JpegBlock block;
    if (!compressJpeg(image, quality, block))
        return -1;
    if (block.size > INT32_MAX) {
        logger().error("JPEG of %zu bytes is too long for a stream", block.size);
        return -1;
    }
    const auto size = static_cast<int32_t>(block.size);
    const int32_t written = stream.write(block.bytes.get(), size);
    if (written < 0)
        return written;
    if (written != size) {
        logger().error("Can't write JPEG image (%i of %i bytes written)", written, size);
        return -1;
    }
    return written;
}

bool decompressJpeg(ImageBuffer& image, const uint8_t* bytes, size_t size, bool withAlpha)
{
    if (!hasJpegSignature(bytes, size))
        return false;
    return decompressInto(bytes, size, &image, withAlpha);
}

} // namespace kv
