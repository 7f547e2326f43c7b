// The line-by-line side of the pose text record: "field value" lines ending
// in CR LF, numbers as the upper-case hex of their raw little-endian bytes.
// Reading goes through the engine's line reader, which leaves a line that
// holds another field unread, so an optional field that is absent costs
// nothing and the next request sees the same line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kv {

class DataStream;

class PoseTextInput {
public:
    PoseTextInput(DataStream& stream, std::string sourceName) : stream_(stream), sourceName_(std::move(sourceName)) {}

    // 1 with the value when the next line is `field`; 0 when it is missing
    // (another field, an empty line, the end); a stream's negative result.
    // `next` names the field that follows an optional one, so its absence
    // goes unreported; empty lines are skipped only with skipEmpty.
    [[nodiscard]] int32_t field(const char* field, const char* next, std::string& value, bool skipEmpty = false);
    // The field's value decoded into exactly n bytes: 1 decoded, 0 missing
    // (only when `required` is false), -1 for a missing required field or,
    // with a report of the line, a value of another length or with other
    // than hex digits.
    [[nodiscard]] int32_t hex(const char* field, const char* next, void* out, int32_t n, bool required);

    DataStream& stream() { return stream_; }
    // Bytes of the lines read so far.
    int32_t bytes() const { return bytes_; }

private:
    DataStream& stream_;
    std::string sourceName_;
    int32_t bytes_ = 0;
};

// Writes "field value" lines and keeps the running result: the bytes so far,
// or the first failure, after which nothing more is written.
class PoseTextOutput {
public:
    explicit PoseTextOutput(DataStream& stream) : stream_(stream) {}

    PoseTextOutput& line(const char* field, const std::string& value);
    PoseTextOutput& hex(const char* field, const void* bytes, int32_t n);
    // Text as it is (the empty lines before a record).
    PoseTextOutput& raw(const char* text);

    int32_t result() const { return result_; }

private:
    DataStream& stream_;
    int32_t result_ = 0;
};

} // namespace kv
