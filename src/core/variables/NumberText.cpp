/*
 * Converts between text and doubles with from_chars and to_chars, which ignore the locale, and
 * narrows doubles to int32. leadingNumber adds what from_chars lacks: skipping blanks, a plus
 * sign, the 0x prefix, and a result for decimal numbers out of range, where overflows chooses
 * between infinity and zero. Errors are not reported: text without a number gives 0.
 */
#include "core/variables/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kv {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For a decimal text that from_chars found out of range: whether its size
// lies above the range (overflow) rather than below it (underflow).
bool overflows(std::string_view text)
{
    // magnitude estimates the decimal exponent: digits before the point count up from the first
    // nonzero one, zeros directly after the point count down, and the written exponent is added.
    // "1e400" gives 1 + 400 = 401, an overflow; "0.001e-400" gives -2 - 400 = -402, an underflow.
    size_t i = 0;
    long long magnitude = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!isDigit(c))
            break;
        if (c != '0')
            seenNonZero = true;
        if (!afterPoint && seenNonZero)
            ++magnitude;
        else if (afterPoint && !seenNonZero)
            --magnitude;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        // The cap below keeps a long run of exponent digits from overflowing the arithmetic.
        long long exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

} // namespace

double leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // from_chars accepts neither '+' nor a 0x prefix, so the sign is taken off before the prefix
    // is looked for and applied at the end.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);

    double value = 0.0;
    // A bare "0x" is too short for this branch and goes to the decimal one, which reads the 0. For
    // "0x1A" the digits after the prefix give 26.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        const auto result = std::from_chars(rest.data() + 2, rest.data() + rest.size(), value, std::chars_format::hex);
        if (result.ec == std::errc::result_out_of_range)
            value = std::numeric_limits<double>::infinity();
        else if (result.ec != std::errc())
            value = 0.0; // "0x" without digits reads the 0
    } else {
        const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range)
            value = overflows(rest) ? std::numeric_limits<double>::infinity() : 0.0;
        else if (result.ec != std::errc())
            value = 0.0;
    }
    return negative ? -value : value;
}

std::string formatFixed(double value, int32_t decimals)
{
    decimals = std::clamp(decimals, 0, 20);
    // Holds the longest result: a sign, 309 digits, a point and 20 decimals make 331 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

int32_t truncateToInt32(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // A double holds both limits exactly, so what reaches the cast lies strictly between them:
    // -2.9 gives -2.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace kv
