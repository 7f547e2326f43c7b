/*
 * Keeps the date and time texts of one saved game in step with its last-write time: the
 * constructor and later changes both go through the one setter that makes them.
 */
#include "core/session/SaveRecord.h"

#include "core/log/Logger.h"
#include "core/time/FileTime.h"
#include "platform/time/LocalDateText.h"

namespace kv {

SaveRecord::SaveRecord(std::string name_, std::string path_, int64_t fileTime_, std::u16string displayName_)
    : path(std::move(path_)), name(std::move(name_)), displayName(std::move(displayName_))
{
    setFileTime(fileTime_);
}

void SaveRecord::setFileTime(int64_t time)
{
    fileTime = time;
    // Cleared first, so that each failing path below leaves both texts empty rather than showing
    // an earlier time.
    dateText.clear();
    timeText.clear();
    if (time < 0) {
        logger().error("Can't convert file time to system time");
        return;
    }
    // Locals take the result, so the record's texts change only when both were made.
    std::u16string date;
    std::u16string clock;
    switch (platform::formatLocalDateTime(unixSecondsFromFileTime(time), date, clock)) {
    case platform::DateTextResult::OK:
        dateText = std::move(date);
        timeText = std::move(clock);
        break;
    case platform::DateTextResult::BAD_TIME: logger().error("Can't convert file time to system time"); break;
    case platform::DateTextResult::FORMAT_FAILED: logger().error("Can't get save file date and time"); break;
    }
}

} // namespace kv
