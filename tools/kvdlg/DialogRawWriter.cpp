/*
 * Builds dialog file bytes in a string, either field by field from values that may contradict each
 * other, or by appending what the engine's record writers produce. The methods append to one
 * buffer and return the writer, so the order of a chain of calls is the order in the file.
 */
#include "kvdlg/DialogRawWriter.h"

#include "core/stream/MemoryStream.h"

#include <cstring>

namespace kv::tools {

namespace {

// Copies the value as it lies in memory, so the byte order is that of the machine.
template <typename T>
void appendRaw(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// A refused record gives an empty string, so phrase() and label() then append nothing and report
// nothing.
template <typename Record>
std::string dialogRecordBytes(const Record& record)
{
    MemoryStream stream;
    if (record.write(stream) < 0)
        return {};
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size()));
}

} // namespace

DialogRawWriter& DialogRawWriter::int32(int32_t value)
{
    appendRaw(bytes_, value);
    return *this;
}

DialogRawWriter& DialogRawWriter::float32(float value)
{
    appendRaw(bytes_, value);
    return *this;
}

// The cast keeps the low eight bits: a text of 300 bytes stores the length 44 and is still
// followed by all 300. text16() wraps the same way at 65536.
DialogRawWriter& DialogRawWriter::name8(const std::string& text, int32_t storedLength)
{
    appendRaw(bytes_, static_cast<uint8_t>(storedLength < 0 ? text.size() : static_cast<size_t>(storedLength)));
    bytes_ += text;
    return *this;
}

DialogRawWriter& DialogRawWriter::text16(const std::string& text, int32_t storedLength)
{
    appendRaw(bytes_, static_cast<uint16_t>(storedLength < 0 ? text.size() : static_cast<size_t>(storedLength)));
    bytes_ += text;
    return *this;
}

DialogRawWriter& DialogRawWriter::command(float delay, const std::string& object, int32_t kind, const std::string& text)
{
    return float32(delay).text16(object).int32(kind).text16(text);
}

DialogRawWriter& DialogRawWriter::phrase(const DialogPhrase& phrase)
{
    bytes_ += dialogRecordBytes(phrase);
    return *this;
}

DialogRawWriter& DialogRawWriter::label(const DialogLabel& label)
{
    bytes_ += dialogRecordBytes(label);
    return *this;
}

DialogRawWriter& DialogRawWriter::truncate(size_t size)
{
    // Only ever shortens; resize() with a larger size would pad with zero bytes.
    if (size < bytes_.size())
        bytes_.resize(size);
    return *this;
}

std::string dialogFileBytes(const KvDialogData& data)
{
    MemoryStream stream;
    if (data.write(stream) < 0)
        return {};
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size()));
}

} // namespace kv::tools
