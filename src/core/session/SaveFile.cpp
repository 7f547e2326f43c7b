/*
 * Writes and reads a saved game as one stream: screenshot, header fields, packed state, then a
 * footer that tells where these parts lie. Writing runs front to back, and writeFooter depends on
 * writeHeader having stored the image length in the header. Reading starts at the end: readFooter
 * checks the last 20 bytes, follows the image length to the header magic, and gives the other
 * readers their offsets. Those offsets count from the stream's start and size, so a save has to
 * fill its stream alone. Each reader seeks for itself and doesn't rely on where an earlier one
 * stopped.
 */
#include "core/session/SaveFile.h"

#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace kv {
namespace {

// Reads exactly n bytes at `position`; false (logged) when the file is short.
bool readBytesAt(DataStream& stream, int32_t position, uint8_t* out, int32_t n)
{
    // The position is checked apart from the reads, so a file that ends too early is told from one
    // that fails midway.
    if (stream.setPosition(position) < 0)
        return logger().error("Save file is shorter than %i bytes", position);
    int32_t total = 0;
    // One read may return fewer bytes than asked, so the loop goes on until n are there. With n =
    // 0 it reads nothing and succeeds.
    while (total < n) {
        const int32_t got = stream.read(out + total, n - total);
        if (got <= 0)
            return logger().error("Can't read save file: %i bytes at %i are missing", n - total, position + total);
        total += got;
    }
    return true;
}

// The name cut to the units every reader takes whole, never inside a pair.
std::u16string_view storableName(std::u16string_view name)
{
    if (name.size() <= static_cast<size_t>(SAVE_MAX_NAME_UNITS))
        return name;
    // For a name of 600 units the cut falls at 511. If the unit at index 510 is a high surrogate
    // (D800 to DBFF), its partner would be lost, so the cut moves back to 510.
    size_t units = SAVE_MAX_NAME_UNITS;
    if (name[units - 1] >= 0xD800 && name[units - 1] <= 0xDBFF)
        --units;
    logger().warning("Save game name of %zu characters is cut to %zu", name.size(), units);
    return name.substr(0, units);
}

} // namespace

// Counts back from the end of the file. With 5,000 bytes and a name of 4 units the state ends at
// 5000 - 20 - 8 = 4972; without a name part it ends at 5000 - 12 = 4988.
int32_t SaveFooter::stateEnd() const
{
    if (!hasName)
        return fileSize - SAVE_SHORT_FOOTER_SIZE;
    return fileSize - SAVE_FOOTER_SIZE - 2 * static_cast<int32_t>(name.size());
}

int32_t SaveFile::writeHeader(DataStream& stream, SaveHeader& header)
{
    if (!header.image.hasPixels()) {
        logger().error("Screen shot is invalid. Need insert invalid image");
        return -1;
    }
    JpegBlock jpeg;
    if (!compressJpeg(header.image, SAVE_SCREENSHOT_QUALITY, jpeg))
        return -1;
    // Lengths and offsets are int32_t throughout, so the image must leave room for the header
    // fields and the footer below INT32_MAX.
    if (jpeg.size > static_cast<size_t>(INT32_MAX - SAVE_FOOTER_SIZE - SaveHeader::FIELDS_SIZE)) {
        logger().error("Screen shot of %zu bytes is too large for a save file", jpeg.size);
        return -1;
    }
    // Readers refuse files under 1,024 bytes, and a small or flat screenshot
    // can make a whole save smaller than that. A comment segment right after
    // the image's start marker brings the image itself to that size; every
    // JPEG reader skips it.
    std::string image(reinterpret_cast<const char*>(jpeg.bytes.get()), jpeg.size);
    if (image.size() < static_cast<size_t>(SAVE_MIN_FILE_SIZE) && image.size() >= 2) {
        // The segment is the marker FF FE, a big-endian length and zeros. That length counts its
        // own two bytes but not the marker, hence segment - 2. An image of 600 bytes gets a
        // segment of 424 with length 422 and comes to 1,024. One of 1,022 bytes lacks only 2, but
        // a segment can't be shorter than 4, so it grows to 1,026.
        const size_t segment = std::max<size_t>(4, static_cast<size_t>(SAVE_MIN_FILE_SIZE) - image.size());
        std::string comment(segment, '\0');
        comment[0] = '\xFF';
        comment[1] = '\xFE';
        comment[2] = static_cast<char>(((segment - 2) >> 8) & 0xFF);
        comment[3] = static_cast<char>((segment - 2) & 0xFF);
        image.insert(2, comment);
    }
    // Taken after the padding: this length goes into the footer and has to lead readers to the
    // header magic.
    const auto imageSize = static_cast<int32_t>(image.size());
    const int32_t written = stream.write(image.data(), imageSize);
    if (written != imageSize) {
        logger().error("Can't write save file screen shot (%i of %i bytes written)", written, imageSize);
        // A short write gives a count of zero or more, which callers would take for success, so it
        // is turned into -1.
        return written < 0 ? written : -1;
    }
    header.imageSize = imageSize;
    header.magic = SAVE_HEADER_MAGIC;
    FieldWriter out(stream);
    out(header.magic)(header.gameTime);
    if (out.failed()) {
        logger().error("Can't write save file header fields");
        return out.result();
    }
    return imageSize + out.result();
}

int32_t SaveFile::writeState(DataStream& stream, const MemoryStream& state)
{
    const int32_t written = state.writePacked(stream, SAVE_PACK_LEVEL, true);
    if (written < 0)
        logger().error("Can't write save file game state");
    return written;
}

// Expects header.imageSize as writeHeader left it; a different value would send readers to the
// wrong place for the header magic. The count written is that of the cut name, not of displayName.
int32_t SaveFile::writeFooter(DataStream& stream, std::u16string_view displayName, const SaveHeader& header)
{
    if (displayName.empty()) {
        logger().error("Can't write save game footer: localized name empty");
        return -1;
    }
    const std::u16string_view name = storableName(displayName);
    std::vector<uint8_t> units(2 * name.size());
    // Split by hand, low byte first, so the file doesn't depend on the machine's byte order:
    // U+0416 is stored as 16 04.
    for (size_t i = 0; i < name.size(); ++i) {
        units[2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
        units[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    const auto nameBytes = static_cast<int32_t>(units.size());
    const int32_t written = stream.write(units.data(), nameBytes);
    if (written != nameBytes) {
        logger().error("Can't write save file name (%i of %i bytes written)", written, nameBytes);
        return written < 0 ? written : -1;
    }
    FieldWriter out(stream);
    out(static_cast<int32_t>(name.size()))(SAVE_NAME_MAGIC)(SAVE_HEADER_MAGIC)(header.imageSize)(SAVE_HEADER_MAGIC);
    if (out.failed()) {
        logger().error("Can't write save file footer");
        return out.result();
    }
    return nameBytes + out.result();
}

// The order is fixed by the format and by the image length passed on in `header`. A failing step
// leaves what was written before it in the stream, so after any result but SAVE_WRITE_OK the
// caller holds an incomplete save.
SaveWriteResult SaveFile::writeSave(DataStream& stream, SaveHeader& header, const MemoryStream& state,
                                    std::u16string_view displayName)
{
    if (writeHeader(stream, header) < 0)
        return SAVE_WRITE_HEADER_FAILED;
    if (writeState(stream, state) < 0)
        return SAVE_WRITE_STATE_FAILED;
    if (writeFooter(stream, displayName, header) < 0)
        return SAVE_WRITE_FOOTER_FAILED;
    return SAVE_WRITE_OK;
}

bool SaveFile::readFooter(DataStream& stream, SaveFooter& footer)
{
    const int32_t size = stream.size();
    if (size < SAVE_MIN_FILE_SIZE)
        return logger().error("Save file of %i bytes is too short (at least %i)", size, SAVE_MIN_FILE_SIZE);

    int32_t nameUnits = 0;
    uint32_t nameMagic = 0;
    uint32_t innerMagic = 0;
    int32_t imageSize = 0;
    uint32_t outerMagic = 0;
    // A failed seek shows as the footer's read failing.
    (void)stream.setPosition(size - SAVE_FOOTER_SIZE);
    FieldReader in(stream, "save file footer");
    in(nameUnits)(nameMagic)(innerMagic)(imageSize)(outerMagic);
    if (in.failed())
        return false;
    // The name magic isn't tested here, since its absence only means that the file has no name
    // part. The two header magics around the image length must both match.
    if (innerMagic != SAVE_HEADER_MAGIC || outerMagic != SAVE_HEADER_MAGIC)
        return logger().error("Save file footer has no valid magic");
    // The header fields and the footer must fit behind the image.
    if (imageSize < 0 || imageSize > size - SAVE_FOOTER_SIZE - SaveHeader::FIELDS_SIZE)
        return logger().error("Save file footer gives an image of %i bytes in a file of %i", imageSize, size);

    // The image length is believed only if the header magic stands right behind the image, which
    // ties the footer to the front of the file.
    uint32_t headerMagic = 0;
    // A failed seek shows as the magic's read failing.
    (void)stream.setPosition(imageSize);
    FieldReader header(stream, "save file header magic");
    header(headerMagic);
    if (header.failed())
        return false;
    if (headerMagic != SAVE_HEADER_MAGIC)
        return logger().error("Save file has no header magic behind its image of %i bytes", imageSize);

    // `footer` is filled from here on, before the name is checked, so its contents count only when
    // the result is true.
    footer.fileSize = size;
    footer.imageSize = imageSize;
    footer.hasName = nameMagic == SAVE_NAME_MAGIC;
    footer.name.clear();
    if (!footer.hasName)
        return true;
    // Checked before it is doubled, so the byte count can neither overflow nor be negative.
    if (nameUnits < 0 || nameUnits > SAVE_MAX_NAME_UNITS)
        return logger().error("Save file name length %i is outside 0..%i", nameUnits, SAVE_MAX_NAME_UNITS);
    const int32_t nameBytes = 2 * nameUnits;
    const int32_t nameStart = size - SAVE_FOOTER_SIZE - nameBytes;
    // The name may begin right behind the header fields, which leaves a state of length 0, but no
    // earlier. This keeps stateEnd from falling below stateBegin.
    if (nameStart < imageSize + SaveHeader::FIELDS_SIZE)
        return logger().error("Save file name of %i characters overlaps the save file header", nameUnits);
    std::vector<uint8_t> bytes(static_cast<size_t>(nameBytes));
    if (!readBytesAt(stream, nameStart, bytes.data(), nameBytes))
        return false;
    footer.name.resize(static_cast<size_t>(nameUnits));
    for (int32_t i = 0; i < nameUnits; ++i)
        footer.name[static_cast<size_t>(i)] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return true;
}

bool SaveFile::checkFooter(DataStream& stream, std::u16string& displayName)
{
    SaveFooter footer;
    if (!readFooter(stream, footer))
        return false;
    // Covers both a file without a name part and one whose name has 0 units; the caller's text
    // stays in either case.
    if (!footer.name.empty())
        displayName = std::move(footer.name);
    return true;
}

int32_t SaveFile::readHeader(DataStream& stream, SaveHeader& header)
{
    SaveFooter footer;
    if (!readFooter(stream, footer))
        return -1;
    const int32_t imageSize = footer.imageSize;
    // readFooter has held the image length below the file size, so a broken footer can't ask for
    // more memory than the file is long.
    std::vector<uint8_t> image(static_cast<size_t>(imageSize));
    if (!readBytesAt(stream, 0, image.data(), imageSize))
        return -1;
    header.image.release();
    if (!decodeImage(image.data(), image.size(), header.image, false)) {
        logger().error("Can't decode the screen shot of a save file (%i bytes)", imageSize);
        return -1;
    }
    header.imageSize = imageSize;
    // A failed seek shows as the header's read failing.
    (void)stream.setPosition(imageSize);
    FieldReader in(stream, "save file header");
    in(header.magic)(header.gameTime);
    if (in.failed())
        return -1;
    if (header.magic != SAVE_HEADER_MAGIC) {
        logger().error("Save file header has no valid magic");
        return -1;
    }
    return imageSize + SaveHeader::FIELDS_SIZE;
}

bool SaveFile::readState(DataStream& stream, MemoryStream& state)
{
    state.release();
    SaveFooter footer;
    if (!readFooter(stream, footer))
        return false;
    const int32_t begin = footer.stateBegin();
    // Never negative: with a name, readFooter kept it behind the header fields; without one, the
    // image limit leaves at least 8 bytes here.
    const int32_t length = footer.stateEnd() - begin;

    // The block is read from a stream that ends where the state ends, so it
    // can never take the name or the footer for its own bytes.
    MemoryStream region;
    // A stream already in memory lends its bytes without a copy. `region` then points into
    // `stream`, which is fine only because it ends with this call. Other streams, and a state of
    // length 0, take the copying branch.
    auto* const memory = dynamic_cast<MemoryStream*>(&stream);
    if (memory && memory->data() && length > 0) {
        region.borrow(memory->data() + begin, length);
    } else {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        if (!readBytesAt(stream, begin, bytes.data(), length))
            return false;
        if (length > 0 && region.write(bytes.data(), length) != length)
            return logger().error("Can't read save state: out of memory");
        // Writing left the position at the end; unpacking has to start at the first byte.
        region.setPosition(0);
    }
    if (state.readPacked(region, 0, true, SAVE_MAX_STATE_SIZE) < 0) {
        state.release();
        return logger().error("Can't unpack the game state of a save file (%i bytes)", length);
    }
    state.setPosition(0);
    return true;
}

bool SaveFile::readSave(DataStream& stream, SaveHeader& header, MemoryStream& state, std::u16string* displayName)
{
    // Emptied first, because a failure in readHeader returns before readState would do it.
    state.release();
    if (readHeader(stream, header) < 0 || !readState(stream, state))
        return false;
    if (displayName)
        // A save without a readable footer still restores; its name stays empty.
        (void)checkFooter(stream, *displayName);
    return true;
}

} // namespace kv
