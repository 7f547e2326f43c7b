// Cell records, the one binary form of a variable tree in variable files:
//
//   u8 name length (at most 63), the name bytes, int32 type, the value by
//   type, int32 child count, then the children's records in order.
//
// Values: boolean one byte 0 or 1; string u16 length and the bytes; wstring
// u16 length in UTF-16 units and the units; number a 32-bit float; the other
// types nothing. Everything is little-endian.
#include "core/variables/ScriptVariable.h"

#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace kv {

static_assert(std::endian::native == std::endian::little, "variable records are written in host byte order");
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "numbers are 32-bit IEEE floats");
static_assert(sizeof(char16_t) == 2, "wide texts are UTF-16 units");

namespace {

// The smallest record: an empty name, a type without value, no children.
constexpr int32_t MIN_RECORD_BYTES = 1 + 4 + 4;

// Adds a step's result to a running total; false when the step failed and
// `total` now holds its negative result.
bool add(int32_t& total, int32_t result)
{
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

// Logs why a record is refused and passes on the failure (-1 when the step
// itself did not fail).
int32_t refuse(int32_t result, const char* format, ...) KV_PRINTF_FORMAT(2, 3);
int32_t refuse(int32_t result, const char* format, ...)
{
    char message[512] = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    logger().error("%s", message);
    return result < 0 ? result : -1;
}

} // namespace

int32_t ScriptVariable::writeValue(DataStream& stream) const
{
    switch (type_) {
    case VARIABLE_BOOLEAN: {
        const uint8_t byte = boolean_ ? 1 : 0;
        return writeExactValue(stream, byte);
    }
    case VARIABLE_STRING:
    case VARIABLE_WSTRING: {
        const bool wide = type_ == VARIABLE_WSTRING;
        const size_t units = wide ? wide_.size() : text_.size();
        // The record's length field holds at most this many units: a longer
        // text fails the save, which keeps the previous one, rather than
        // coming back cut.
        if (units > std::numeric_limits<uint16_t>::max())
            return refuse(0, "Variable [%s] holds a text of %zu characters, more than a saved game keeps (%u): not saved",
                          name_.c_str(), units, static_cast<unsigned>(std::numeric_limits<uint16_t>::max()));
        const auto length = static_cast<uint16_t>(units);
        int32_t total = 0;
        if (!add(total, writeExactValue(stream, length)))
            return total;
        const int32_t bytes = wide ? length * 2 : length;
        if (!add(total, writeExact(stream, wide ? static_cast<const void*>(wide_.data()) : text_.data(), bytes)))
            return total;
        return total;
    }
    case VARIABLE_NUMBER: return writeExactValue(stream, number_);
    default: return 0;
    }
}

int32_t ScriptVariable::readValue(DataStream& stream, int32_t type)
{
    if (!isVariableType(type))
        return -1;
    int32_t total = 0;
    switch (type) {
    case VARIABLE_BOOLEAN: {
        uint8_t byte = 0;
        if (!add(total, readExactValue(stream, byte)))
            return total;
        setBool(byte != 0);
        return total;
    }
    case VARIABLE_STRING: {
        uint16_t length = 0;
        if (!add(total, readExactValue(stream, length)))
            return total;
        std::string value(length, '\0');
        if (!add(total, readExact(stream, value.data(), length)))
            return total;
        setText(value);
        return total;
    }
    case VARIABLE_WSTRING: {
        uint16_t length = 0;
        if (!add(total, readExactValue(stream, length)))
            return total;
        std::u16string value(length, u'\0');
        if (!add(total, readExact(stream, value.data(), length * 2)))
            return total;
        setWideText(value);
        return total;
    }
    case VARIABLE_NUMBER: {
        float value = 0.0f;
        if (!add(total, readExactValue(stream, value)))
            return total;
        setNumber(value);
        return total;
    }
    default:
        type_ = type;
        return 0;
    }
}

int32_t ScriptVariable::write(DataStream& stream) const
{
    int32_t total = 0;
    const auto nameLength = static_cast<uint8_t>(name_.size());
    if (!add(total, writeExactValue(stream, nameLength)) || !add(total, writeExact(stream, name_.data(), nameLength)))
        return total;
    if (!add(total, writeExactValue(stream, type_)) || !add(total, writeValue(stream)))
        return total;
    const int32_t count = childCount();
    if (!add(total, writeExactValue(stream, count)))
        return total;
    for (const auto& cell : children_) {
        if (!add(total, cell->write(stream)))
            return total;
    }
    return total;
}

int32_t ScriptVariable::read(DataStream& stream)
{
    return readRecord(stream, 0);
}

int32_t ScriptVariable::readRecord(DataStream& stream, int32_t depth)
{
    if (depth >= MAX_DEPTH)
        return refuse(-1, "Variable data is deeper than %i levels", MAX_DEPTH);

    const int32_t previousType = type_;
    type_ = VARIABLE_INVALID;
    int32_t total = 0;
    uint8_t nameLength = 0;
    if (!add(total, readExactValue(stream, nameLength)))
        return refuse(total, "Variable data is cut short");
    if (nameLength > MAX_NAME)
        return refuse(-1, "Variable name length %u is above %zu", nameLength, MAX_NAME);
    char name[MAX_NAME] = {};
    if (!add(total, readExact(stream, name, nameLength)))
        return refuse(total, "Variable data is cut short");
    setName(std::string_view(name, nameLength));

    int32_t type = 0;
    if (!add(total, readExactValue(stream, type)))
        return refuse(total, "Variable data is cut short at [%s]", name_.c_str());
    if (!isVariableType(type))
        return refuse(-1, "Variable [%s] has unknown type %i", name_.c_str(), type);
    if (persistent() && hasVariableValue(type)) {
        // The saved game owns this value; the file's is read and dropped.
        ScriptVariable scratch;
        if (!add(total, scratch.readValue(stream, type)))
            return refuse(total, "Variable data is cut short at [%s]", name_.c_str());
        type_ = previousType;
    } else if (!add(total, readValue(stream, type))) {
        return refuse(total, "Variable data is cut short at [%s]", name_.c_str());
    }

    int32_t count = 0;
    if (!add(total, readExactValue(stream, count)))
        return refuse(total, "Variable data is cut short at [%s]", name_.c_str());
    const int64_t left = static_cast<int64_t>(stream.size()) - stream.tell();
    if (count < 0 || static_cast<int64_t>(count) * MIN_RECORD_BYTES > left)
        return refuse(-1, "Variable [%s] has invalid child count %i", name_.c_str(), count);

    if (static_cast<size_t>(count) < children_.size())
        children_.resize(static_cast<size_t>(count));
    while (children_.size() < static_cast<size_t>(count))
        children_.push_back(std::make_unique<ScriptVariable>());
    for (const auto& cell : children_) {
        if (!add(total, cell->readRecord(stream, depth + 1)))
            return total;
    }
    return total;
}

} // namespace kv
