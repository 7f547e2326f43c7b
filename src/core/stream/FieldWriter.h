// Writes a fixed record field by field, little-endian, and keeps the running
// result: the bytes written so far, or the first failure, after which nothing
// more is written. A short write counts as a failure (-1), so a record is
// either whole or reported broken.
//
//     FieldWriter out(stream);
//     out(rate)(exponent)(from)(to);
//     return out.result();
//
// Compound values are written through a `writeFields(FieldWriter&, const T&)`
// found by argument-dependent lookup (see core/math/MathFields.h).
#pragma once

#include "core/stream/DataStream.h"

#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {

static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

class FieldWriter {
public:
    explicit FieldWriter(DataStream& stream) : stream_(stream) {}

    template <typename T>
        requires std::is_arithmetic_v<T>
    FieldWriter& operator()(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return (*this)(static_cast<uint8_t>(value ? 1 : 0));
        } else {
            if (result_ < 0)
                return *this;
            const int32_t moved = stream_.writeValue(value);
            result_ = moved == static_cast<int32_t>(sizeof(T)) ? result_ + moved : (moved < 0 ? moved : -1);
            return *this;
        }
    }

    template <typename T>
        requires std::is_class_v<T>
    FieldWriter& operator()(const T& value)
    {
        writeFields(*this, value);
        return *this;
    }

    // A stored name: uint16 byte count, then the characters without a
    // terminator; at most 127 characters (the readers' buffers), a longer
    // text is cut there.
    FieldWriter& string16(const std::string& text)
    {
        const uint16_t length = static_cast<uint16_t>(text.size() < 127 ? text.size() : 127);
        (*this)(length);
        if (result_ < 0 || length == 0)
            return *this;
        const int32_t moved = stream_.write(text.data(), length);
        result_ = moved == length ? result_ + moved : (moved < 0 ? moved : -1);
        return *this;
    }

    // n bytes as they lie, for parts of a record kept opaque.
    FieldWriter& bytes(const void* data, int32_t n)
    {
        if (result_ < 0 || n == 0)
            return *this;
        const int32_t moved = stream_.write(data, n);
        result_ = moved == n ? result_ + moved : (moved < 0 ? moved : -1);
        return *this;
    }

    // A nested record through its own write (stream) -> bytes or negative.
    template <typename T>
    FieldWriter& record(const T& value)
    {
        if (result_ < 0)
            return *this;
        const int32_t moved = value.write(stream_);
        result_ = moved < 0 ? moved : result_ + moved;
        return *this;
    }

    // A part that moves itself: part(stream) -> bytes or negative, run only
    // while nothing has failed.
    template <typename F>
    FieldWriter& part(F&& move)
    {
        if (result_ < 0)
            return *this;
        const int32_t moved = move(stream_);
        result_ = moved < 0 ? moved : result_ + moved;
        return *this;
    }

    // A list in the array stream form: int32 count, then the elements.
    template <typename T>
    FieldWriter& list(const std::vector<T>& items)
    {
        (*this)(static_cast<int32_t>(items.size()));
        for (const T& item : items)
            (*this)(item);
        return *this;
    }

    bool failed() const { return result_ < 0; }
    // Bytes written, or the first negative result.
    int32_t result() const { return result_; }

private:
    DataStream& stream_;
    int32_t result_ = 0;
};

} // namespace kv
