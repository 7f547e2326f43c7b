/*
 * Maps the system's portable error reasons to Windows error numbers by a linear search of one
 * constant table. Success and a missing name are settled before the table is searched.
 */
#include "core/session/SystemErrorCode.h"

namespace kv {
namespace {

struct ErrorMapping {
    std::errc reason;
    int32_t code;
};

// "No such file or directory" is decided by the caller's MissingName.
constexpr ErrorMapping ERROR_TABLE[] = {
    {std::errc::not_a_directory, SYSTEM_ERROR_PATH_NOT_FOUND},
    {std::errc::permission_denied, SYSTEM_ERROR_ACCESS_DENIED},
    {std::errc::operation_not_permitted, SYSTEM_ERROR_ACCESS_DENIED},
    {std::errc::read_only_file_system, SYSTEM_ERROR_ACCESS_DENIED},
    {std::errc::is_a_directory, SYSTEM_ERROR_ACCESS_DENIED},
    {std::errc::text_file_busy, SYSTEM_ERROR_ACCESS_DENIED},
    {std::errc::file_exists, SYSTEM_ERROR_ALREADY_EXISTS},
    {std::errc::no_space_on_device, SYSTEM_ERROR_DISK_FULL},
    {std::errc::file_too_large, SYSTEM_ERROR_DISK_FULL},
    {std::errc::invalid_argument, SYSTEM_ERROR_INVALID_NAME},
    {std::errc::filename_too_long, SYSTEM_ERROR_FILENAME_EXCED_RANGE},
    {std::errc::too_many_symbolic_link_levels, SYSTEM_ERROR_INVALID_NAME},
    {std::errc::too_many_files_open, SYSTEM_ERROR_TOO_MANY_OPEN_FILES},
    {std::errc::too_many_files_open_in_system, SYSTEM_ERROR_TOO_MANY_OPEN_FILES},
    {std::errc::not_enough_memory, SYSTEM_ERROR_NOT_ENOUGH_MEMORY},
};

} // namespace

int32_t systemErrorCode(const std::error_code& error, MissingName missing)
{
    // An error_code whose value is 0 tests false, whatever its category.
    if (!error)
        return SYSTEM_ERROR_SUCCESS;
    // The caller's hint picks the number: FILE gives 2, PATH gives 3.
    if (error == std::errc::no_such_file_or_directory)
        return missing == MissingName::FILE ? SYSTEM_ERROR_FILE_NOT_FOUND : SYSTEM_ERROR_PATH_NOT_FOUND;
    for (const ErrorMapping& mapping : ERROR_TABLE) {
        // Comparing with std::errc goes through the error's category, so a system code matches its
        // portable reason. A full disk, for example, matches no_space_on_device and gives 112.
        if (error == mapping.reason)
            return mapping.code;
    }
    // A reason outside the table, such as timed_out, ends here with 31.
    return SYSTEM_ERROR_GEN_FAILURE;
}

} // namespace kv
