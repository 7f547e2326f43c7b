// One saved game of the save folder's listing: its file, its name, the date
// and time texts shown next to it, the display name from its footer and, once
// shown, its header with the screenshot.
#pragma once

#include "core/session/SaveHeader.h"

#include <cstdint>
#include <string>

namespace kv {

class SaveRecord {
public:
    // fileTime: last write in 100-ns units since 1601-01-01 UTC
    // (core/time/FileTime.h). Computes the date and time texts.
    SaveRecord(std::string name, std::string path, int64_t fileTime, std::u16string displayName);

    // Stores the time and makes the date and time texts from it. On failure
    // both texts are left empty, with "Can't convert file time to system
    // time" (a time before 1601 or past any calendar) or "Can't get save file
    // date and time" logged.
    void setFileTime(int64_t fileTime);

    int64_t fileTime = 0;
    std::string path;
    std::string name; // the file name without extension, lower case
    std::u16string dateText;
    std::u16string timeText;
    SaveHeader header;
    std::u16string displayName;
};

} // namespace kv
