// The stored pieces that dialog records share: names with one- or two-byte
// lengths that must fit their 128-byte fields, texts of any length, and
// element counts checked against the bytes left before anything is
// allocated for them.
#pragma once

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::dialog_fields {

// A name with a uint8 length; longer than `max` fails the read (-1).
void readName8(FieldReader& in, std::string& name, size_t max);
// A text with a uint16 length, kept up to its first zero byte.
void readText16(FieldReader& in, std::string& text);
// An int32 count of records of at least `minSize` bytes each; negative or
// more than the rest of the stream can hold fails (-1).
void readCount(FieldReader& in, int32_t& count, int32_t minSize);

// A name with a uint8 length, cut at `max` characters.
void writeName8(FieldWriter& out, const std::string& name, size_t max);
// A text with a uint16 length: the bytes before its first zero, at most
// 65,535 of them.
void writeText16(FieldWriter& out, const std::string& text);

// A counted list of records with their own read, replaced only when the
// whole list was read.
template <typename T>
void readRecords(FieldReader& in, std::vector<T>& items)
{
    int32_t count = 0;
    readCount(in, count, T::MIN_STORED_SIZE);
    if (in.failed())
        return;
    std::vector<T> read(static_cast<size_t>(count));
    for (T& item : read)
        in.record(item);
    if (!in.failed())
        items = std::move(read);
}

template <typename T>
void writeRecords(FieldWriter& out, const std::vector<T>& items)
{
    out(static_cast<int32_t>(items.size()));
    for (const T& item : items)
        out.record(item);
}

} // namespace kv::dialog_fields
