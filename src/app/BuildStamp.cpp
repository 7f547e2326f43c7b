/*
 * Turns the compiler's date and time strings into a ctime-style stamp, working out the weekday,
 * which the compiler does not give.
 */
#include "app/BuildStamp.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace kv {

std::string buildStampFromCompiler(const char* date, const char* time)
{
    static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The length check also keeps date + 4 inside the string.
    if (!date || !time || std::strlen(date) != 11 || std::strlen(time) != 8)
        return {};
    unsigned month = 0;
    while (month < 12 && std::strncmp(date, MONTHS[month], 3) != 0)
        ++month;
    int day = 0;
    int year = 0;
    if (month == 12 || std::sscanf(date + 4, "%d %d", &day, &year) != 2)
        return {};
    // The table index counts from 0 and chrono's months from 1. ok() then rejects days such as Feb
    // 30.
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{month + 1},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok())
        return {};
    const std::chrono::weekday weekday{std::chrono::sys_days{ymd}};
    char text[64];
    // c_encoding() gives 0 for Sunday, matching DAYS.
    std::snprintf(text, sizeof(text), "%s %s %2d %s %d", DAYS[weekday.c_encoding()], MONTHS[month], day, time, year);
    return text;
}

} // namespace kv
