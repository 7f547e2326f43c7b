#include "core/util/TextLines.h"

#include "core/stream/DataStream.h"
#include "core/util/StringUtils.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <optional>

namespace kv {
namespace {

std::optional<std::string> readWholeFile(const std::string& path)
{
    const auto stream = openFileStream(path);
    if (!stream)
        return std::nullopt;
    std::string text;
    const int32_t got = readStreamText(*stream, text);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

} // namespace

void splitTextLines(TextLines& out, std::string_view text, bool keepRaw)
{
    out.lines.clear();
    // A text without a final break still ends its last line; a final break
    // starts no new one.
    size_t position = 0;
    while (true) {
        const size_t end = std::min(text.find_first_of("\r\n", position), text.size());
        const std::string_view line = text.substr(position, end - position);
        if (keepRaw) {
            out.lines.emplace_back(line);
        } else {
            // trimSpaces leaves one space of a blank line; such a line is
            // as empty as one without any.
            std::string trimmed = trimSpaces(line);
            if (!trimmed.empty() && trimmed != " ")
                out.lines.push_back(std::move(trimmed));
        }
        if (end == text.size())
            break;
        // One break is CR, LF, CR LF, LF CR or CR LF CR. Two CRs or two LFs
        // in a row stay two breaks, so files with one kind of break keep
        // their blank lines.
        position = end + 1;
        if (text[end] == '\r' && position < text.size() && text[position] == '\n')
            ++position;
        if (text[position - 1] == '\n' && position < text.size() && text[position] == '\r')
            ++position;
        if (position == text.size())
            break;
    }
}

std::unique_ptr<FileStream> openFileStream(const std::string& path)
{
    return FileStream::openRead(path);
}

std::string readFileToString(const std::string& path)
{
    return readWholeFile(path).value_or(std::string());
}

int32_t readTextBlock(DataStream& stream, TextLines& out)
{
    out.lines.clear();
    const int32_t start = stream.tell();
    if (start < 0)
        return start;
    const int32_t available = stream.size() - start;
    if (available <= 0)
        return 0;
    std::string text(static_cast<size_t>(std::min(available, READ_TEXT_BLOCK_LIMIT)), '\0');
    const int32_t got = stream.read(text.data(), static_cast<int32_t>(text.size()));
    if (got < 0)
        return got;
    text.resize(static_cast<size_t>(got));
    int32_t consumed = got;
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
        consumed = static_cast<int32_t>(zero) + 1;
        // Going back inside what was just read cannot fail.
        (void)stream.setPosition(start + consumed);
    }
    splitTextLines(out, text, false);
    return consumed;
}

bool TextFileLines::load(const std::string& path, bool keepRaw)
{
    auto text = readWholeFile(path);
    text_ = text ? std::move(*text) : std::string();
    splitTextLines(lines_, text_, keepRaw);
    lastWriteNs_ = platform::lastWriteTimeNs(path);
    return text.has_value();
}

} // namespace kv
