// The saved-game file: a screenshot any image viewer opens, with the game
// state and a footer behind it (little-endian; J the image length, N the
// display name's UTF-16 units):
//
//   0               J   the screenshot, a complete JPEG (quality 60)
//   J               4   u32 SAVE_HEADER_MAGIC
//   J + 4           8   f64 game time at saving
//   J + 12          P   the game state as a packed block (zlib, level 6)
//   J + 12 + P     2N   display name, UTF-16LE, no terminator
//   end - 20        4   i32 N
//   end - 16        4   u32 SAVE_NAME_MAGIC
//   end - 12        4   u32 SAVE_HEADER_MAGIC
//   end - 8         4   i32 J
//   end - 4         4   u32 SAVE_HEADER_MAGIC
//
// The name part (N, the name magic and the name) is optional for readers:
// when the name magic is missing the file is still a save, named after its
// file, and its state runs up to the last 12 bytes.
//
// Every reader treats the file as outside input: offsets, lengths and counts
// are checked against the file before use, each refusal is logged, and the
// unpacked state is capped at SAVE_MAX_STATE_SIZE before it is allocated.
#pragma once

#include "core/session/SaveHeader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class DataStream;
class MemoryStream;

inline constexpr uint32_t SAVE_NAME_MAGIC = 0x1AE08570;
// Shorter files are broken whatever they hold.
inline constexpr int32_t SAVE_MIN_FILE_SIZE = 1024;
inline constexpr int32_t SAVE_FOOTER_SIZE = 20;
// Without the name part only the last three fields are read.
inline constexpr int32_t SAVE_SHORT_FOOTER_SIZE = 12;
// Readers keep display names in 512 units with a terminator.
inline constexpr int32_t SAVE_MAX_NAME_UNITS = 511;
inline constexpr int32_t SAVE_PACK_LEVEL = 6;
// No game state unpacks to more than this.
inline constexpr uint32_t SAVE_MAX_STATE_SIZE = 256u << 20;

// Where the parts of a file lie, as its footer tells.
struct SaveFooter {
    int32_t fileSize = 0;
    int32_t imageSize = 0; // J
    bool hasName = false;
    std::u16string name;   // N units when hasName

    int32_t stateBegin() const { return imageSize + SaveHeader::FIELDS_SIZE; }
    // One past the last byte of the packed state.
    int32_t stateEnd() const;
};

// Which step of writeSave failed, for the saver's message.
enum SaveWriteResult : int32_t {
    SAVE_WRITE_OK = 0,
    SAVE_WRITE_HEADER_FAILED = 1,
    SAVE_WRITE_STATE_FAILED = 2,
    SAVE_WRITE_FOOTER_FAILED = 3,
};

class SaveFile {
public:
    SaveFile() = delete;

    // Encodes header.image as JPEG (quality 60) and writes it, the magic and
    // the game time at the stream's position; sets header.imageSize. Bytes
    // written, or negative with a logged error (an image without pixels logs
    // "Screen shot is invalid. Need insert invalid image").
    [[nodiscard]] static int32_t writeHeader(DataStream& stream, SaveHeader& header);
    // The game state as a packed block (zlib, level 6). Bytes or negative.
    [[nodiscard]] static int32_t writeState(DataStream& stream, const MemoryStream& state);
    // The name part and the footer. An empty name fails with "Can't write save
    // game footer: localized name empty"; a name longer than 511 units is cut
    // there (with a warning) so that every reader takes it whole.
    [[nodiscard]]
    static int32_t writeFooter(DataStream& stream, std::u16string_view displayName, const SaveHeader& header);
    // Header, state and footer in turn; the first failing step.
    static SaveWriteResult writeSave(DataStream& stream, SaveHeader& header, const MemoryStream& state,
                                     std::u16string_view displayName);

    // Checks the footer of the whole stream and fills `footer`; false with a
    // logged reason when the file is not a save. The position is left where
    // the last read ended.
    [[nodiscard]] static bool readFooter(DataStream& stream, SaveFooter& footer);
    // readFooter; on success a footer's name replaces `displayName` (a file
    // without a name part leaves it as it was).
    [[nodiscard]] static bool checkFooter(DataStream& stream, std::u16string& displayName);
    // Checks the footer, decodes the screenshot from the first J bytes and
    // reads the magic and the game time; the stream is then at the state.
    // J + 12, or -1 with a logged error (`header` may be partly filled).
    [[nodiscard]] static int32_t readHeader(DataStream& stream, SaveHeader& header);
    // Unpacks the game state of a checked file into `state` (position 0).
    // False with a logged error (and `state` empty).
    [[nodiscard]] static bool readState(DataStream& stream, MemoryStream& state);
    // readHeader, then readState; the footer's name goes to displayName when
    // one is given and the file has one. `state` is empty after a failure.
    [[nodiscard]] static bool readSave(DataStream& stream, SaveHeader& header, MemoryStream& state,
                                       std::u16string* displayName = nullptr);
};

} // namespace kv
