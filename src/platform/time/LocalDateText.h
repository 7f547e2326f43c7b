// A moment as the player reads it in a list of saved games: the long date
// ("Thursday 1 January 1970") and the time of day without seconds, in the
// user's local time zone and in the language of the user's LC_TIME setting.
// Only LC_TIME is consulted, through a locale object of its own, so the
// process locale (and with it every number the engine parses or prints)
// stays "C".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::platform {

enum class DateTextResult {
    OK,
    BAD_TIME,      // the moment has no calendar date here
    FORMAT_FAILED, // the texts could not be made
};

// Fills `date` and `time` (UTF-16) for `unixSeconds`; both are left alone
// unless the result is OK. A user LC_TIME that names a missing locale falls
// back to "C".
DateTextResult formatLocalDateTime(int64_t unixSeconds, std::u16string& date, std::u16string& time);

// The locale's time format with its seconds taken out: %T and %r are spelled
// out first (%r as `ampmFormat`), then each seconds field goes together with
// the ':' or '.' before it and any letters glued after it ("%H時%M分%S秒"
// keeps "%H時%M分"). A format left without hours or minutes gives "%H:%M".
std::wstring timeFormatWithoutSeconds(std::wstring_view format, std::wstring_view ampmFormat);

} // namespace kv::platform
