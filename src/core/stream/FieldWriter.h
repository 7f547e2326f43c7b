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
#include <type_traits>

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

    bool failed() const { return result_ < 0; }
    // Bytes written, or the first negative result.
    int32_t result() const { return result_; }

private:
    DataStream& stream_;
    int32_t result_ = 0;
};

} // namespace kv
