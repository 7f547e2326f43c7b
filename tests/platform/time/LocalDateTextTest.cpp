/*
 * Checks the date and time text shown to the user. The first test rewrites time formats so that
 * they show no seconds, and the second formats fixed instants under a chosen locale and time zone.
 */
#include "platform/time/LocalDateText.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace kv::platform {
namespace {

TEST(LocalDateText, SecondsAreTakenOutOfTheLocaleTimeFormat)
{
    struct Case {
        const wchar_t* format;
        const wchar_t* ampm;
        const wchar_t* expected;
    };
    // The separator before the seconds goes with them, while "%%S" is a literal percent sign and
    // stays. "%r" is replaced by the ampm format, and a format left with nothing usable becomes
    // "%H:%M".
    const Case cases[] = {
        {L"%H:%M:%S", L"", L"%H:%M"},
        {L"%T", L"", L"%H:%M"},
        {L"%r", L"%I:%M:%S %p", L"%I:%M %p"},
        {L"%r", L"", L"%I:%M %p"},
        {L"%l:%M:%S %p %Z", L"", L"%l:%M %p %Z"},
        {L"%H.%M.%S", L"", L"%H.%M"},
        {L"%-H:%M:%S", L"", L"%-H:%M"},
        {L"%OH:%OM:%OS", L"", L"%OH:%OM"},
        {L"%H時%M分%S秒", L"", L"%H時%M分"},
        {L"%%S %H:%M", L"", L"%%S %H:%M"},
        {L"%S", L"", L"%H:%M"},
        {L"", L"", L"%H:%M"},
        {L"%H:%M:%", L"", L"%H:%M:%"},
        {L"%r", L"%r %S", L"%H:%M"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(timeFormatWithoutSeconds(cases[i].format, cases[i].ampm), cases[i].expected) << "case " << i;
}

TEST(LocalDateText, FormatsInTheUserTimeZoneAndLanguage)
{
    test::ScopedEnvironment environment;
    // LC_ALL would override LC_TIME, so it is cleared.
    environment.set("LC_ALL", nullptr).set("LANG", nullptr).set("LC_TIME", "C.UTF-8").set("TZ", "UTC");
    std::u16string date = u"old";
    std::u16string time = u"old";
    ASSERT_EQ(formatLocalDateTime(0, date, time), DateTextResult::OK);
    EXPECT_EQ(date, u"Thursday 1 January 1970");
    EXPECT_EQ(time, u"00:00");

    environment.set("LC_TIME", "xx_NOWHERE.UTF-8");
    // 365 days lead to 1 January 1971. The 59 seconds are dropped, not rounded up, so the time
    // stays 13:07.
    ASSERT_EQ(formatLocalDateTime(86'400 * 365 + 3600 * 13 + 60 * 7 + 59, date, time), DateTextResult::OK)
        << "a missing locale falls back to C";
    EXPECT_EQ(date, u"Friday 1 January 1971");
    EXPECT_EQ(time, u"13:07");
}

} // namespace
} // namespace kv::platform
