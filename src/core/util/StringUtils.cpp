/*
 * Parses numbers, converts bytes to and from hexadecimal text, and trims and copies short texts,
 * keeping no changing state between calls. Number parsing has two stages: stringToFloat vets the
 * characters and turns a comma into a point, then readDecimalPrefix reads as much as forms a
 * number. Hex encoding and decoding share one digit string, from which the decoding table is built
 * at compile time. The fixed-buffer copies meet in copyBounded, and untilNul gives a string view
 * the end a C string would have.
 */
#include "core/util/StringUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace kv {
namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Lies outside the digit values 0 to 15, so it cannot be mistaken for a decoded digit.
constexpr uint8_t NOT_HEX = 0xFF;

constexpr std::array<uint8_t, 256> makeHexValues()
{
    std::array<uint8_t, 256> values{};
    // Characters that are no digits must read as NOT_HEX; left at zero they would pass for the
    // digit 0.
    values.fill(NOT_HEX);
    for (uint8_t i = 0; i < 16; ++i) {
        const char digit = HEX_DIGITS[i];
        values[static_cast<unsigned char>(digit)] = i;
        // '9' sorts before 'A', so this picks out the letters: 'B' (11) is also stored under 'B' -
        // 'A' + 'a' = 'b'.
        if (digit >= 'A')
            values[static_cast<unsigned char>(digit - 'A' + 'a')] = i;
    }
    return values;
}

constexpr std::array<uint8_t, 256> HEX_VALUES = makeHexValues();

// The text up to its first NUL, as C strings end.
std::string_view untilNul(std::string_view text)
{
    // Without a NUL, find gives npos, the largest size_t, and min then keeps the whole text.
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

// Reads the longest decimal prefix of text (digits, '-' and '.' only), as the
// C library's atof does in the C locale: no number at all gives 0, and a value
// beyond the double range gives infinity (or 0 when it is too small).
double readDecimalPrefix(const std::string& text)
{
    double value = 0.0;
    const char* const first = text.data();
    const auto [end, error] = std::from_chars(first, first + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::invalid_argument)
        return 0.0;
    // from_chars leaves value unchanged here, so the digits decide: a nonzero digit before the
    // point means too large. In a 1 with 400 zeros it stands at 0, below the npos of the absent
    // point, which gives infinity; in "0." with 400 zeros and a 1 it stands after the point, which
    // gives 0.
    if (error == std::errc::result_out_of_range) {
        const bool negative = text[0] == '-';
        const std::string_view number(first, static_cast<size_t>(end - first));
        const size_t firstNonZero = number.find_first_of("123456789");
        const size_t point = number.find('.');
        const bool tooLarge = firstNonZero != std::string_view::npos && firstNonZero < point;
        const double magnitude = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

void copyBounded(char* out, size_t capacity, std::string_view text)
{
    // Clearing the whole buffer supplies the terminator and leaves no old bytes behind the text,
    // so text must not point into out. The capacity must be at least 1, or capacity - 1 wraps
    // round.
    std::memset(out, 0, capacity);
    const std::string_view kept = untilNul(text).substr(0, capacity - 1);
    // An empty view may carry no data pointer at all.
    if (!kept.empty())
        std::memcpy(out, kept.data(), kept.size());
}

} // namespace

float stringToFloat(std::string_view source)
{
    std::string text(untilNul(source));
    int commas = 0;
    int points = 0;
    for (char& c : text) {
        // Commas and points are counted apart, so one of each passes: "7,25.1" becomes "7.25.1",
        // and the later read stops at the second point with 7.25.
        if (c == ',') {
            ++commas;
            c = '.';
        } else if (c == '.') {
            ++points;
        } else if (c != '-' && (c < '0' || c > '9')) {
            return STRING_TO_FLOAT_FAILURE;
        }
        if (commas > 1 || points > 1)
            return STRING_TO_FLOAT_FAILURE;
    }
    if (text.empty())
        return 0.0f;
    const double value = readDecimalPrefix(text);
    // Values beyond the float range become infinities rather than an
    // undefined conversion.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string trimSpaces(std::string_view text)
{
    if (text.empty())
        return {};
    const size_t first = text.find_first_not_of(' ');
    // splitTextLines relies on this: it drops a line that comes back as one space as well as an
    // empty one.
    if (first == std::string_view::npos)
        return " ";
    // For "  a b " first is 2 and last is 4, so the three characters "a b" are kept.
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

int32_t skipSpaces(std::string_view source, int32_t position)
{
    const std::string_view text = untilNul(source);
    if (position < 0)
        return -1;
    // A position at or past the end skips the loop and gives -1. A tab is not skipped, so its
    // position is returned.
    for (size_t i = static_cast<size_t>(position); i < text.size(); ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\n' && c != '\r')
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string hexEncode(const void* bytes, size_t n)
{
    std::string text;
    text.reserve(2 * n);
    // Unsigned bytes keep the digit index between 0 and 15: 0xC4 gives 12 and 4, hence "C4". A
    // negative char would shift to an index before the digits.
    const auto* in = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) {
        text += HEX_DIGITS[in[i] >> 4];
        text += HEX_DIGITS[in[i] & 0x0F];
    }
    return text;
}

bool hexDecode(std::string_view text, void* out, size_t n)
{
    // Ensures that 2n characters can be read: five characters with n = 2 pass, and positions 0 to
    // 3 are used.
    if (text.size() / 2 != n)
        return false;
    // Checking the digits in a pass of their own, before the first write, keeps out unchanged on
    // failure.
    for (size_t i = 0; i < 2 * n; ++i) {
        if (HEX_VALUES[static_cast<unsigned char>(text[i])] == NOT_HEX)
            return false;
    }
    auto* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t high = HEX_VALUES[static_cast<unsigned char>(text[2 * i])];
        const uint8_t low = HEX_VALUES[static_cast<unsigned char>(text[2 * i + 1])];
        // "3a" gives high 3 and low 10, so the byte is 3 * 16 + 10 = 58.
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

// Taking the array by reference lets the compiler refuse a buffer of another size.
void copyString128(char (&out)[NAME_CAPACITY], std::string_view text)
{
    copyBounded(out, NAME_CAPACITY, text);
}

char* copyPathString(char (&out)[PATH_CAPACITY], std::string_view text)
{
    copyBounded(out, PATH_CAPACITY, text);
    return out;
}

std::string boundedName(const char* text)
{
    // strnlen looks at no more than 127 bytes, so a full field without a terminator is not read
    // beyond them.
    return text ? std::string(text, strnlen(text, NAME_CAPACITY - 1)) : std::string();
}

} // namespace kv
