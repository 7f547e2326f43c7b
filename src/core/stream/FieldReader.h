// Reads a fixed record field by field, little-endian, and keeps the running
// result: the bytes read so far, or the first failure, after which nothing
// more is read. Stored data is outside input: a short read (truncated record)
// fails with -1, and the first failure is logged once, naming the record.
//
//     FieldReader in(stream, "BlenderHeader");
//     in(rate)(exponent)(from)(to);
//     if (in.failed()) return in.result();
//
// Compound values are read through a `readFields(FieldReader&, T&)` found by
// argument-dependent lookup (see core/math/MathFields.h).
#pragma once

#include "core/stream/DataStream.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {

class FieldReader {
public:
    // record names the data in the failure message; it must outlive the reader.
    FieldReader(DataStream& stream, const char* record) : stream_(stream), record_(record) {}

    template <typename T>
        requires std::is_arithmetic_v<T>
    FieldReader& operator()(T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            // Any byte other than 0 is true; a bool never receives raw bytes.
            uint8_t byte = 0;
            (*this)(byte);
            if (!failed())
                value = byte != 0;
            return *this;
        } else {
            if (result_ < 0)
                return *this;
            T read{};
            const int32_t moved = stream_.readValue(read);
            if (moved != static_cast<int32_t>(sizeof(T)))
                return fail(moved < 0 ? moved : -1);
            value = read;
            result_ += moved;
            return *this;
        }
    }

    template <typename T>
        requires std::is_class_v<T>
    FieldReader& operator()(T& value)
    {
        readFields(*this, value);
        return *this;
    }

    // An int32 element count that must be 0 or more and fit in what is left of
    // the stream at elementSize bytes each; anything else fails with -1.
    FieldReader& count(int32_t& n, int32_t elementSize);

    // A stored name: uint16 byte count, then the characters without a
    // terminator. Names live in 128-character buffers, so a count above
    // MAX_STRING16 is refused (-1) before anything more is read; text is
    // changed only when the whole name was read.
    static constexpr int32_t MAX_STRING16 = 127;
    FieldReader& string16(std::string& text);

    // n bytes as they lie, for parts of a record kept opaque.
    FieldReader& bytes(void* data, int32_t n);

    // A nested record through its own read (stream) -> bytes or negative;
    // its failure is passed on as it is (the nested reader reports it).
    template <typename T>
    FieldReader& record(T& value)
    {
        if (result_ < 0)
            return *this;
        const int32_t moved = value.read(stream_);
        result_ = moved < 0 ? moved : result_ + moved;
        return *this;
    }

    // A part that moves itself: part(stream) -> bytes or negative, run only
    // while nothing has failed.
    template <typename F>
    FieldReader& part(F&& move)
    {
        if (result_ < 0)
            return *this;
        const int32_t moved = move(stream_);
        result_ = moved < 0 ? moved : result_ + moved;
        return *this;
    }

    // A list in the array stream form: an int32 count (checked as count()
    // does, before anything is allocated), then the elements. items is
    // replaced only when the whole list was read.
    template <typename T>
    FieldReader& list(std::vector<T>& items, int32_t elementSize = static_cast<int32_t>(sizeof(T)))
    {
        int32_t n = 0;
        count(n, elementSize);
        if (failed())
            return *this;
        std::vector<T> read(static_cast<size_t>(n));
        for (T& item : read)
            (*this)(item);
        if (!failed())
            items = std::move(read);
        return *this;
    }

    bool failed() const { return result_ < 0; }
    // Bytes read, or the first negative result.
    int32_t result() const { return result_; }

private:
    FieldReader& fail(int32_t result);

    DataStream& stream_;
    const char* record_;
    int32_t result_ = 0;
};

} // namespace kv
