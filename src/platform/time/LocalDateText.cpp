/*
 * Turns a Unix time into a date text and a time text in UTF-16. The moment becomes local calendar
 * fields, a private locale object supplies the user's time format, and that format loses its
 * seconds before wcsftime_l fills both buffers. Format editing works on pieces: composites are
 * expanded first, then the pieces are filtered. The caller's strings are assigned only after both
 * texts have been made, so they change together or not at all.
 */
#include "platform/time/LocalDateText.h"

#include <algorithm>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>
#include <time.h>
#include <wchar.h>

#include <vector>

namespace kv::platform {
namespace {

constexpr size_t TEXT_CAPACITY = 2000;
// The '-' flag, a glibc extension, drops the padding: "1", not "01".
constexpr std::wstring_view DATE_FORMAT = L"%A %-d %B %Y";
constexpr std::wstring_view FALLBACK_TIME_FORMAT = L"%H:%M";
constexpr std::wstring_view FALLBACK_AMPM_FORMAT = L"%I:%M:%S %p";

// A strftime format cut into pieces: each conversion ("%", flags, width,
// an E or O modifier and the letter) is one piece, each other character too.
std::vector<std::wstring_view> formatPieces(std::wstring_view format)
{
    // "%-H:%M" gives "%-H", ":" and "%M". The pieces are views into `format`, so its text must
    // outlive them.
    std::vector<std::wstring_view> pieces;
    for (size_t at = 0; at < format.size();) {
        size_t end = at + 1;
        if (format[at] == L'%') {
            while (end < format.size() && std::wstring_view(L"-_0^#").find(format[end]) != std::wstring_view::npos)
                ++end;
            while (end < format.size() && format[end] >= L'0' && format[end] <= L'9')
                ++end;
            if (end < format.size() && (format[end] == L'E' || format[end] == L'O'))
                ++end;
            // Takes in the conversion letter. The limit covers a format that ends in the middle of
            // a conversion, such as a lone "%".
            end = std::min(end + 1, format.size());
        }
        pieces.push_back(format.substr(at, end - at));
        at = end;
    }
    return pieces;
}

// The conversion letter of a piece, or 0 for a literal character.
wchar_t conversionOf(std::wstring_view piece)
{
    // A lone '%' counts as a literal. "%%" yields '%', which matches none of the letters tested in
    // this code.
    return piece.size() >= 2 && piece.front() == L'%' ? piece.back() : L'\0';
}

// Spells out %T and %r, one level deep.
std::wstring expandComposites(std::wstring_view format, std::wstring_view ampmFormat, bool nested)
{
    // `nested` stops the recursion: an am/pm format that itself contains %r would otherwise expand
    // forever, so the inner %r is copied unchanged.
    std::wstring out;
    for (const std::wstring_view piece : formatPieces(format)) {
        if (conversionOf(piece) == L'T')
            out += L"%H:%M:%S";
        else if (conversionOf(piece) == L'r' && !nested)
            out += expandComposites(ampmFormat, ampmFormat, true);
        else
            out += piece;
    }
    return out;
}

bool hasHoursAndMinutes(std::wstring_view format)
{
    bool hours = false;
    bool minutes = false;
    for (const std::wstring_view piece : formatPieces(format)) {
        const wchar_t conversion = conversionOf(piece);
        hours = hours || (conversion != L'\0' && std::wstring_view(L"HIkl").find(conversion) != std::wstring_view::npos);
        minutes = minutes || conversion == L'M';
    }
    return hours && minutes;
}

std::u16string toUtf16(const wchar_t* text)
{
    std::u16string out;
    for (; *text; ++text) {
        // wchar_t holds a whole code point on Linux. Values that are no valid character, lone
        // surrogates included, become U+FFFD.
        auto code = static_cast<uint32_t>(*text);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// The wide form of a locale text item; glibc keeps wide copies of them.
std::wstring_view wideItem(nl_item item, locale_t locale)
{
    // For the wide items the returned char pointer really points to wchar_t text. It belongs to
    // the locale, so the view must not be used after freelocale.
    const auto* const text = reinterpret_cast<const wchar_t*>(nl_langinfo_l(item, locale));
    return text ? std::wstring_view(text) : std::wstring_view();
}

// A locale object whose time category is the user's, freed on every path.
class TimeLocale {
public:
    // The empty name selects the locale from the user's environment.
    TimeLocale() : locale_(newlocale(LC_TIME_MASK, "", nullptr))
    {
        if (!locale_)
            locale_ = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~TimeLocale()
    {
        if (locale_)
            freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

} // namespace

std::wstring timeFormatWithoutSeconds(std::wstring_view format, std::wstring_view ampmFormat)
{
    // A named string, because the pieces taken from it below are views into it.
    const std::wstring expanded =
        expandComposites(format, ampmFormat.empty() ? FALLBACK_AMPM_FORMAT : ampmFormat, false);
    std::wstring out;
    // After a seconds field, the letters glued to it ("秒") go with it.
    bool droppingSuffix = false;
    for (const std::wstring_view piece : formatPieces(expanded)) {
        if (conversionOf(piece) == L'S') {
            // In "%I:%M:%S %p" the ':' before %S is removed here; the space then ends the
            // dropping, which leaves "%I:%M %p".
            if (!out.empty() && (out.back() == L':' || out.back() == L'.'))
                out.pop_back();
            droppingSuffix = true;
            continue;
        }
        // Dropping lasts only while single non-ASCII, non-space characters follow; a conversion or
        // an ASCII character ends it and is kept.
        droppingSuffix = droppingSuffix && piece.size() == 1 && static_cast<uint32_t>(piece[0]) > 0x7F &&
                         !std::iswspace(static_cast<wint_t>(piece[0]));
        if (!droppingSuffix)
            out += piece;
    }
    // "%R" contains neither letter that is looked for, so a format of just "%R" also ends up as
    // "%H:%M".
    return hasHoursAndMinutes(out) ? out : std::wstring(FALLBACK_TIME_FORMAT);
}

DateTextResult formatLocalDateTime(int64_t unixSeconds, std::u16string& date, std::u16string& time)
{
    // localtime_r is not required to read the time zone setting itself.
    tzset();
    const auto moment = static_cast<time_t>(unixSeconds);
    struct tm calendar {};
    if (!localtime_r(&moment, &calendar))
        return DateTextResult::BAD_TIME;
    const TimeLocale locale;
    if (!locale.get())
        return DateTextResult::FORMAT_FAILED;

    const std::wstring dateFormat(DATE_FORMAT);
    const std::wstring timeFormat =
        timeFormatWithoutSeconds(wideItem(_NL_WT_FMT, locale.get()), wideItem(_NL_WT_FMT_AMPM, locale.get()));
    wchar_t dateText[TEXT_CAPACITY];
    wchar_t timeText[TEXT_CAPACITY];
    // 0 means the text did not fit. It cannot be a valid empty text, since both formats produce
    // visible characters.
    if (wcsftime_l(dateText, TEXT_CAPACITY, dateFormat.c_str(), &calendar, locale.get()) == 0 ||
        wcsftime_l(timeText, TEXT_CAPACITY, timeFormat.c_str(), &calendar, locale.get()) == 0)
        return DateTextResult::FORMAT_FAILED;
    date = toUtf16(dateText);
    time = toUtf16(timeText);
    return DateTextResult::OK;
}

} // namespace kv::platform
