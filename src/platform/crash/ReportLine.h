// A fixed-size text line built without allocation or locale, so a signal
// handler can use it. Text beyond the capacity is dropped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::platform {

class ReportLine {
public:
    static constexpr size_t CAPACITY = 2048;

    ReportLine& text(const char* text) noexcept
    {
        if (!text)
            return *this;
        while (*text && size_ < CAPACITY)
            buffer_[size_++] = *text++;
        return *this;
    }
    ReportLine& repeat(char c, int count) noexcept
    {
        while (count-- > 0 && size_ < CAPACITY)
            buffer_[size_++] = c;
        return *this;
    }
    // Hexadecimal, at least `digits` digits.
    ReportLine& hex(uint64_t value, int digits, bool upperCase = true) noexcept
    {
        const char* const digitsOf = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
        char reversed[16];
        int count = 0;
        do {
            reversed[count++] = digitsOf[value & 0xF];
            value >>= 4;
        } while (value != 0);
        repeat('0', digits - count);
        while (count > 0 && size_ < CAPACITY)
            buffer_[size_++] = reversed[--count];
        return *this;
    }
    // Unsigned decimal, at least `digits` digits.
    ReportLine& decimal(uint64_t value, int digits = 1) noexcept
    {
        char reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        repeat('0', digits - count);
        while (count > 0 && size_ < CAPACITY)
            buffer_[size_++] = reversed[--count];
        return *this;
    }

    const char* data() const noexcept { return buffer_; }
    size_t size() const noexcept { return size_; }
    void clear() noexcept { size_ = 0; }

private:
    char buffer_[CAPACITY];
    size_t size_ = 0;
};

} // namespace kv::platform
