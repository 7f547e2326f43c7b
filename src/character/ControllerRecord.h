// Texts of the controllers' saved records: a uint16 length and the characters
// without a terminator, for fields of a fixed capacity (511 characters for
// target texts and waypoint names, 127 for handler names). A stored length
// above the field's capacity is refused with a logged error, so a damaged
// record can never overrun a field.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class FieldReader;
class FieldWriter;

// Writes at most `limit` characters of the text.
void writeControllerText(FieldWriter& out, const std::string& text, int32_t limit);
// Reads a text of at most `limit` characters into `text` (cut at its first
// zero, as in the fixed fields); a longer stored length fails the reader
// with -1. `what` names the field in the message.
void readControllerText(FieldReader& in, std::string& text, int32_t limit, const char* what);

} // namespace kv
