#include "core/text/TextFieldReader.h"

#include "core/stream/DataStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kv {
namespace {

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool atEnd(DataStream& stream)
{
    return stream.tell() >= stream.size();
}

// Puts the stream back where a request began.
struct StreamMark {
    DataStream& stream;
    int32_t position;
    int32_t lineNumber;

    explicit StreamMark(DataStream& s) : stream(s), position(s.tell()), lineNumber(s.lineNumber) {}
    int32_t restore(int32_t result) const
    {
        // Going back to a position already read cannot fail.
        (void)stream.setPosition(position);
        stream.lineNumber = lineNumber;
        return result;
    }
};

} // namespace

int32_t readTextLine(DataStream& stream, std::string& line)
{
    line.clear();
    int32_t taken = 0;
    char previous = '\0';
    char last = '\0';
    int32_t seen = 0;
    while (true) {
        // The end of the data ends the line: a memory stream answers -1 there,
        // and the last line of a packed text file must not be lost to it.
        if (atEnd(stream))
            break;
        char c = '\0';
        const int32_t got = stream.read(&c, 1);
        if (got < 0)
            return got;
        if (got == 0)
            break;
        ++taken;
        ++seen;
        previous = last;
        last = c;
        if (line.size() < TEXT_LINE_CAPACITY + 2)
            line += c;
        if (seen >= 2 && isBreak(previous)) {
            // The break is seen one byte late: a pair of break characters is
            // one line end, any other byte starts the next line.
            line.resize(std::min(line.size(), static_cast<size_t>(seen - 2)));
            if (!isBreak(last))
                stream.seek(-1, STREAM_CURRENT);
            break;
        }
    }
    // A break that is the very last byte ends the line too.
    if (!line.empty() && isBreak(line.back()) && atEnd(stream))
        line.pop_back();
    if (line.size() > TEXT_LINE_CAPACITY)
        line.resize(TEXT_LINE_CAPACITY);
    ++stream.lineNumber;
    return taken;
}

void reportTextError(const DataStream& stream, const std::string& fileName, const char* format, ...)
{
    char message[1024] = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    logger().resourceError("[%s] line %i: %s", fileName.c_str(), stream.lineNumber, message);
}

int32_t readValidData(DataStream& stream, const std::string& field, const std::string& nextField, int32_t& bytesOut,
                      std::string& value, const std::string& fileName, bool allowEmpty)
{
    const StreamMark mark(stream);
    bytesOut = 0;
    if (atEnd(stream))
        return mark.restore(TEXT_FIELD_END);
    std::string line;
    while (true) {
        const int32_t got = readTextLine(stream, line);
        if (got < 0)
            return got;
        bytesOut += got;
        if (line.empty() && !allowEmpty) {
            reportTextError(stream, fileName, "readValidData: Unexpected empty line. Expected field [%s]",
                            field.c_str());
            return mark.restore(TEXT_FIELD_END);
        }
        const size_t space = line.find(' ');
        if (!line.empty() && space != std::string::npos && space > 0) {
            const std::string found = line.substr(0, space);
            if (found == field) {
                const size_t start = line.find_first_not_of(' ', space);
                value = start == std::string::npos ? std::string() : line.substr(start);
                return TEXT_FIELD_FOUND;
            }
            if (!nextField.empty() && found == nextField)
                return mark.restore(TEXT_FIELD_NEXT);
            reportTextError(stream, fileName, "readValidData: Expected [%s] field, but found [%s].", field.c_str(),
                            found.c_str());
            return mark.restore(TEXT_FIELD_UNEXPECTED);
        }
        if (atEnd(stream))
            return mark.restore(TEXT_FIELD_END);
    }
}

} // namespace kv
