// The user's standard folders asked for by their Windows shell-folder numbers
// (scripts ask for "my documents" or "application data" that way), answered
// with the XDG user folders of the Linux desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv::platform {

enum ShellFolder : int32_t {
    SHELL_FOLDER_DESKTOP = 0x0000,
    SHELL_FOLDER_PERSONAL = 0x0005,
    SHELL_FOLDER_MY_DOCUMENTS = 0x000C,
    SHELL_FOLDER_MY_MUSIC = 0x000D,
    SHELL_FOLDER_MY_VIDEO = 0x000E,
    SHELL_FOLDER_DESKTOP_DIRECTORY = 0x0010,
    SHELL_FOLDER_APPDATA = 0x001A,
    SHELL_FOLDER_LOCAL_APPDATA = 0x001C,
    SHELL_FOLDER_COMMON_APPDATA = 0x0023,
    SHELL_FOLDER_MY_PICTURES = 0x0027,
    SHELL_FOLDER_PROFILE = 0x0028,
    // Bits that ask for extra behaviour (create, don't verify); ignored.
    SHELL_FOLDER_FLAG_MASK = 0xFF00,
};

// The folder for a shell-folder number; "" for a number without a
// counterpart (or a user folder when the home folder is unknown). The folder
// need not exist.
// Desktop, documents, music, videos and pictures come from the XDG_*_DIR
// variables, else from user-dirs.dirs, else from the usual names under $HOME;
// both application-data folders are the user's data folder (as in the path
// table), the common one the first of $XDG_DATA_DIRS, the profile $HOME.
std::string shellFolderPath(int32_t folder);

// The folder a Windows environment variable names (APPDATA, LOCALAPPDATA,
// USERPROFILE, PROGRAMDATA, ALLUSERSPROFILE, TEMP, TMP), so that script paths
// written with them land in the matching folder here; empty for other names.
std::optional<std::string> windowsFolderVariable(const std::string& name);

} // namespace kv::platform
