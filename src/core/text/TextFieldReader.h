// Readers of text data made of "field value" lines (screen actions, object
// descriptions) ask for one expected field after the other:
//
//   name big red door
//   size 2
//
// A field is the text before the first space of a line; its value is the
// rest of the line after the spaces that follow. Lines without a field (no
// space, or a leading space) are skipped. Line numbers for messages come from
// the stream's lineNumber.
#pragma once

#include "core/log/Logger.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

enum TextFieldResult : int32_t {
    TEXT_FIELD_FOUND = 0,
    TEXT_FIELD_END = -2,        // end of data, or an empty line where none may be
    TEXT_FIELD_UNEXPECTED = -3, // another field than the one asked for
    TEXT_FIELD_NEXT = -4,       // the optional field is absent: the next one follows
};

// Lines hold at most this many characters; the rest of a longer line is read
// and dropped.
inline constexpr size_t TEXT_LINE_CAPACITY = 2047;

// Reads one line into `line`. CR, LF and any pair of them end a line; the end
// of the data ends the last one. Bytes taken from the stream, or the stream's
// negative result.
[[nodiscard]] int32_t readTextLine(DataStream& stream, std::string& line);

// Reads the next line holding a field and checks that it is `field`; its
// value goes to `value`. `nextField` (may be empty) names the field that
// follows an optional `field`. On every result but FOUND and a stream error
// the stream is put back where it was, so the next request reads the same
// line. `bytesOut` gets the bytes taken (not on a stream error).
[[nodiscard]]
int32_t readValidData(DataStream& stream, const std::string& field, const std::string& nextField, int32_t& bytesOut,
                      std::string& value, const std::string& fileName, bool allowEmpty);

// Logs "[file] line N: message" as a resource error, N the stream's lineNumber.
void reportTextError(const DataStream& stream, const std::string& fileName, const char* format, ...)
    KV_PRINTF_FORMAT(3, 4);

} // namespace kv
