/*
 * Reads and writes pose records as lines of a field name and a value. On input, hex fetches its
 * line through field and then decodes it; on output, hex encodes the bytes and hands them to line.
 * Both directions keep a running byte count.
 */
#include "scene/pose/PoseText.h"

#include "core/stream/DataStream.h"
#include "core/text/TextFieldReader.h"
#include "core/util/StringUtils.h"


namespace kv {

int32_t PoseTextInput::field(const char* name, const char* next, std::string& value, bool skipEmpty)
{
    int32_t taken = 0;
    const int32_t status = readValidData(stream_, name, next ? next : "", taken, value, sourceName_, skipEmpty);
    if (status == TEXT_FIELD_FOUND) {
        bytes_ += taken;
        return 1;
    }
    // The end of the text, an unexpected line and the named next field all come back as 0, so the
    // caller decides whether absence matters. The byte count stays as it was.
    if (status == TEXT_FIELD_END || status == TEXT_FIELD_UNEXPECTED || status == TEXT_FIELD_NEXT)
        return 0;
    return status;
}

int32_t PoseTextInput::hex(const char* name, const char* next, void* out, int32_t n, bool required)
{
    std::string value;
    const int32_t found = field(name, next, value);
    if (found < 0)
        return found;
    if (found == 0) {
        // An absent field decodes as the empty value: enough for no bytes.
        return required && n > 0 ? -1 : 0;
    }
    if (hexDecode(value, out, static_cast<size_t>(n)))
        return 1;
    reportTextError(stream_, sourceName_, "Field [%s] must hold %d bytes in hex (%d digits)", name, n, 2 * n);
    return -1;
}

PoseTextOutput& PoseTextOutput::line(const char* field, const std::string& value)
{
    // The first failure sticks in result_, so calls can be chained and result() checked once at
    // the end.
    if (result_ < 0)
        return *this;
    const int32_t written = printToStream(stream_, "%s %s\r\n", field, value.c_str());
    result_ = written < 0 ? written : result_ + written;
    return *this;
}

PoseTextOutput& PoseTextOutput::hex(const char* field, const void* bytes, int32_t n)
{
    return line(field, hexEncode(bytes, static_cast<size_t>(n)));
}

PoseTextOutput& PoseTextOutput::raw(const char* text)
{
    if (result_ < 0)
        return *this;
    const int32_t written = printToStream(stream_, "%s", text);
    result_ = written < 0 ? written : result_ + written;
    return *this;
}

} // namespace kv
