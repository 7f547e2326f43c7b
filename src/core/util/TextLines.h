// Whole text files and text blocks of a stream, cut into lines, for the
// settings parser, the resource rules parser and the text readers of model
// and physics data.
//
// A line ends at a carriage return or a line feed. CR LF, LF CR and CR LF CR
// each count as one break, so files written on any system split alike; two
// CRs or two LFs in a row are two breaks.
// Without keepRaw each line is trimmed of spaces and blank lines are dropped;
// with keepRaw lines are kept as they are, empty ones included.
#pragma once

#include "core/stream/FileStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;

struct TextLines {
    std::vector<std::string> lines;

    int32_t count() const { return static_cast<int32_t>(lines.size()); }
};

// Replaces out's lines with the lines of text.
void splitTextLines(TextLines& out, std::string_view text, bool keepRaw);

// An existing file opened for reading; null when it cannot be opened.
std::unique_ptr<FileStream> openFileStream(const std::string& path);
// The whole file; "" when it cannot be opened.
std::string readFileToString(const std::string& path);

// At most READ_TEXT_BLOCK_LIMIT bytes from the stream's position, up to the
// first zero byte, as lines (keepRaw off). After a zero byte the stream stands
// just past it, so a series of zero-terminated blocks is read one per call;
// otherwise it stands after the bytes read. Returns the bytes consumed, 0 at
// the end of the stream, or the stream's negative result.
inline constexpr int32_t READ_TEXT_BLOCK_LIMIT = 1'048'576;
[[nodiscard]] int32_t readTextBlock(DataStream& stream, TextLines& out);

// A text file kept whole and as lines, with the time it was last written, so
// its owner can notice when it changes on disk.
class TextFileLines {
public:
    // False (and nothing but empty contents) when the file cannot be read.
    [[nodiscard]] bool load(const std::string& path, bool keepRaw);

    const TextLines& lines() const { return lines_; }
    const std::string& text() const { return text_; }
    // Nanoseconds since 1970; -1 when unknown.
    int64_t lastWriteNs() const { return lastWriteNs_; }

private:
    TextLines lines_;
    std::string text_;
    int64_t lastWriteNs_ = -1;
};

} // namespace kv
