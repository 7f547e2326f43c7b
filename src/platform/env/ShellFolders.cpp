/*
 * Turns a shell-folder number or a Windows variable name into a Linux path. shellFolderPath strips
 * the flag bits, searches USER_FOLDERS and otherwise decides in a switch; windowsFolderVariable
 * goes through it for its names other than TEMP and TMP, so both routes agree. For a user folder,
 * userFolder tries the variable, then user-dirs.dirs, then the fallback under the home folder.
 * Results are not cached, so a changed variable or file shows at the next request.
 */
#include "platform/env/ShellFolders.h"

#include "platform/env/Environment.h"

#include <algorithm>
#include <fstream>

namespace kv::platform {
namespace {

// user-dirs.dirs is a few short lines; only its start is read.
constexpr size_t MAX_USER_DIRS_BYTES = 65536;

struct UserFolder {
    int32_t folder;
    const char* variable; // XDG_*_DIR
    const char* fallback; // under $HOME
};

// Both desktop numbers share one variable, as do the two documents numbers, so a script gets the
// same folder for either.
constexpr UserFolder USER_FOLDERS[] = {
    {SHELL_FOLDER_DESKTOP, "XDG_DESKTOP_DIR", "Desktop"},
    {SHELL_FOLDER_DESKTOP_DIRECTORY, "XDG_DESKTOP_DIR", "Desktop"},
    {SHELL_FOLDER_PERSONAL, "XDG_DOCUMENTS_DIR", "Documents"},
    {SHELL_FOLDER_MY_DOCUMENTS, "XDG_DOCUMENTS_DIR", "Documents"},
    {SHELL_FOLDER_MY_MUSIC, "XDG_MUSIC_DIR", "Music"},
    {SHELL_FOLDER_MY_VIDEO, "XDG_VIDEOS_DIR", "Videos"},
    {SHELL_FOLDER_MY_PICTURES, "XDG_PICTURES_DIR", "Pictures"},
};

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// A folder as user-dirs.dirs writes it: "$HOME/name" or an absolute path,
// in double quotes or not. Anything else is not used.
std::optional<std::string> userDirValue(std::string value, const std::string& home)
{
    // Quotes come off only as a pair; the size check keeps a lone quote from counting as both
    // ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        unescaped += value[i];
    }
    static const std::string HOME_PREFIX = "$HOME";
    if (unescaped.compare(0, HOME_PREFIX.size(), HOME_PREFIX) == 0) {
        const std::string rest = unescaped.substr(HOME_PREFIX.size());
        // With home "/home/u", "$HOME/Music" gives "/home/u/Music" and "$HOME" alone gives
        // "/home/u", but "$HOMEX/Music" is refused because the rest starts with "X". An unknown
        // home is refused too, since "/Music" would be a different folder.
        if (home.empty() || (!rest.empty() && rest[0] != '/'))
            return std::nullopt;
        return home + rest;
    }
    if (isAbsolute(unescaped))
        return unescaped;
    return std::nullopt;
}

std::string configHome(const std::string& home)
{
    if (auto config = environmentVariable("XDG_CONFIG_HOME"); config && isAbsolute(*config))
        return *config;
    return home.empty() ? std::string() : home + "/.config";
}

// The value user-dirs.dirs gives `variable` (the last line naming it); the
// file is outside input, read only up to MAX_USER_DIRS_BYTES.
std::optional<std::string> userDirsEntry(const std::string& variable, const std::string& home)
{
    const std::string config = configHome(home);
    if (config.empty())
        return std::nullopt;
    std::ifstream file(config + "/user-dirs.dirs", std::ios::binary);
    std::string text(MAX_USER_DIRS_BYTES, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that cannot be opened leaves the count at 0, so the text is empty and the loop below
    // finds nothing.
    text.resize(static_cast<size_t>(file.gcount()));

    std::optional<std::string> found;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        // Without a final newline find gives npos; min turns that into the text's end, so the last
        // line still counts and the loop then stops.
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const size_t equals = line.find('=', start);
        // The name must fill everything from the first non-blank to the "=", so a longer name that
        // starts the same way does not match.
        if (equals == std::string::npos || line.compare(start, equals - start, variable) != 0)
            continue;
        // A later line replaces an earlier one even when its own value cannot be used.
        found = userDirValue(line.substr(equals + 1), home);
    }
    return found;
}

std::string userFolder(const UserFolder& entry)
{
    const std::string home = homeDirectory();
    if (auto set = environmentVariable(entry.variable)) {
        // A variable that is set but unusable, such as a relative path, does not end the search;
        // the file is asked next.
        if (auto value = userDirValue(*set, home))
            return *value;
    }
    if (auto listed = userDirsEntry(entry.variable, home))
        return *listed;
    return home.empty() ? std::string() : home + "/" + entry.fallback;
}

std::string commonDataFolder()
{
    if (auto dirs = environmentVariable("XDG_DATA_DIRS")) {
        // "/a:/b" gives "/a"; without a colon find gives npos and the whole value is taken. A
        // relative first entry leads to the default, not to the second entry.
        const std::string first = dirs->substr(0, dirs->find(':'));
        if (isAbsolute(first))
            return first;
    }
    return "/usr/local/share";
}

std::string temporaryFolder()
{
    if (auto temporary = environmentVariable("TMPDIR"); temporary && isAbsolute(*temporary))
        return *temporary;
    return "/tmp";
}

} // namespace

std::string shellFolderPath(int32_t folder)
{
    // 0x8005 becomes 0x0005 here, so a request with flag bits finds the same folder as the plain
    // number.
    const int32_t number = folder & ~SHELL_FOLDER_FLAG_MASK;
    for (const UserFolder& entry : USER_FOLDERS) {
        if (entry.folder == number)
            return userFolder(entry);
    }
    switch (number) {
    case SHELL_FOLDER_APPDATA:
    case SHELL_FOLDER_LOCAL_APPDATA:
        return userDataDirectory();
    case SHELL_FOLDER_COMMON_APPDATA:
        return commonDataFolder();
    case SHELL_FOLDER_PROFILE:
        return homeDirectory();
    default:
        return {};
    }
}

std::optional<std::string> windowsFolderVariable(const std::string& name)
{
    if (name == "APPDATA")
        return shellFolderPath(SHELL_FOLDER_APPDATA);
    if (name == "LOCALAPPDATA")
        return shellFolderPath(SHELL_FOLDER_LOCAL_APPDATA);
    if (name == "USERPROFILE")
        return shellFolderPath(SHELL_FOLDER_PROFILE);
    if (name == "PROGRAMDATA" || name == "ALLUSERSPROFILE")
        return shellFolderPath(SHELL_FOLDER_COMMON_APPDATA);
    if (name == "TEMP" || name == "TMP")
        return temporaryFolder();
    return std::nullopt;
}

} // namespace kv::platform
