// Linux backend: the C library's iconv.
#include "platform/text/CodePage.h"

#include "platform/PortingChoices.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace kv::platform {
namespace {

// Page 1252 becomes "CP1252". The system page is replaced first, so a configured page of 65001
// still reaches the UTF-8 test below.
std::string iconvName(uint32_t codePage)
{
    if (codePage == CODE_PAGE_SYSTEM)
        codePage = SYSTEM_CODE_PAGE;
    if (codePage == CODE_PAGE_UTF8)
        return "UTF-8";
    return "CP" + std::to_string(codePage);
}

// The byte order is spelled out because plain "UTF-16" lets iconv add a byte order mark; the
// native order lets char16_t data pass as raw bytes.
const char* utf16Name()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Owns one iconv descriptor; a copy would close it twice. Check valid() before calling convert().
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as -1 cast to a pointer, not as null.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)); }

    // Converts all of `in`. `skipBad` tells how many input bytes a character
    // the conversion refuses takes up; `replacement` stands in for it.
    template <typename SkipBad>
    bool convert(std::string_view in, std::string& out, SkipBad skipBad, std::string_view replacement)
    {
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buffer[4096];
        while (true) {
            char* outPtr = buffer;
            size_t outLeft = sizeof(buffer);
            // With no input left, this call writes any pending shift sequence.
            const size_t result = inLeft > 0 ? iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft)
                                             : iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
            // Appended before the result is looked at, because a call that stops with an error may
            // already have written output for the input it consumed.
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (result != static_cast<size_t>(-1)) {
                if (inLeft == 0)
                    return true;
                continue;
            }
            // The buffer was full. Its contents are already in `out`, so the next round reuses it
            // and 4096 bytes is no limit on the text.
            if (errno == E2BIG)
                continue;
            // EILSEQ is a refused character, EINVAL a sequence cut off by the end of the input;
            // both get the replacement.
            if (errno != EILSEQ && errno != EINVAL)
                return false;
            // At least 1, so the loop moves on, and at most `inLeft`, so the subtraction cannot
            // wrap.
            const size_t skip = std::min(std::max<size_t>(skipBad(inPtr, inLeft), 1), inLeft);
            inPtr += skip;
            inLeft -= skip;
            out.append(replacement);
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t handle_;
};

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<std::string> utf16ToCodePage(std::u16string_view text, uint32_t codePage)
{
    Converter converter(iconvName(codePage), utf16Name());
    if (!converter.valid())
        return std::nullopt;
    std::string out;
    // Tested only after the converter, so an unknown code page is reported for empty text too.
    if (text.empty())
        return out;
    // A character without a place in the code page is one unit, or two for a
    // surrogate pair.
    const auto skipBad = [](const char* at, size_t left) -> size_t {
        if (left < 2 * sizeof(char16_t))
            return left;
        char16_t units[2];
        std::memcpy(units, at, sizeof(units));
        // U+1F600 is the pair D83D DE00: 4 bytes are skipped and one '?' is written, not two.
        return (isHighSurrogate(units[0]) && isLowSurrogate(units[1]) ? 2 : 1) * sizeof(char16_t);
    };
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    if (!converter.convert(bytes, out, skipBad, "?"))
        return std::nullopt;
    return out;
}

std::optional<std::u16string> codePageToUtf16(std::string_view text, uint32_t codePage)
{
    Converter converter(utf16Name(), iconvName(codePage));
    if (!converter.valid())
        return std::nullopt;
    std::u16string out;
    if (text.empty())
        return out;
    // Appended to the output unconverted, so it must already have the byte order that utf16Name()
    // gives.
    constexpr char16_t REPLACEMENT = 0xFFFD;
    std::string bytes;
    // Skipping a single byte lets the next one be tried as the start of a new character.
    const auto skipBad = [](const char*, size_t) -> size_t { return 1; };
    if (!converter.convert(text, bytes, skipBad,
                           std::string_view(reinterpret_cast<const char*>(&REPLACEMENT), sizeof(REPLACEMENT))))
        return std::nullopt;
    out.resize(bytes.size() / sizeof(char16_t));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(char16_t));
    return out;
}

} // namespace kv::platform
