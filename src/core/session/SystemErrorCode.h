// The error numbers script functions answer with (file_copy, dir_create):
// the Windows numbers the games' scripts compare against, made from the
// system's reason for a failure by one table.
#pragma once

#include <cstdint>
#include <system_error>

namespace kv {

enum SystemErrorCode : int32_t {
    SYSTEM_ERROR_SUCCESS = 0,
    SYSTEM_ERROR_FILE_NOT_FOUND = 2,
    SYSTEM_ERROR_PATH_NOT_FOUND = 3,
    SYSTEM_ERROR_TOO_MANY_OPEN_FILES = 4,
    SYSTEM_ERROR_ACCESS_DENIED = 5,
    SYSTEM_ERROR_NOT_ENOUGH_MEMORY = 8,
    SYSTEM_ERROR_GEN_FAILURE = 31,
    SYSTEM_ERROR_DISK_FULL = 112,
    SYSTEM_ERROR_INVALID_NAME = 123,
    SYSTEM_ERROR_ALREADY_EXISTS = 183,
    SYSTEM_ERROR_FILENAME_EXCED_RANGE = 206,
};

// Whether a missing name is the file itself or a folder on its way: the
// system says "no such file or directory" for both.
enum class MissingName { FILE, PATH };

// SYSTEM_ERROR_SUCCESS for an empty error; reasons without a counterpart
// give SYSTEM_ERROR_GEN_FAILURE.
int32_t systemErrorCode(const std::error_code& error, MissingName missing);

} // namespace kv
