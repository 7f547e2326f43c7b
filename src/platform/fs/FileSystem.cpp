/*
 * Works on paths through direct system calls and keeps no state between them. The true-or-false
 * functions drop the system's reason, and both listings return an empty vector for an unreadable
 * folder as well as for an empty one. listDirectory keeps the order the system gives, while
 * listDirectoryEntries also looks up each entry and sorts. To make a rename last through a power
 * loss, call syncDirectory on the folder after renameFile.
 */
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

bool fileExists(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder and a link to nothing as
    // missing.
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool directoryExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    // EEXIST is also given when a file has the name, so the kind is checked before success is
    // reported.
    return errno == EEXIST && directoryExists(path);
}

bool removeFile(const std::string& path)
{
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

int64_t lastWriteTimeNs(const std::string& path)
{
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
}

bool setLastWriteTimeNs(const std::string& path, int64_t unixNs)
{
    constexpr int64_t NS_PER_SECOND = 1'000'000'000LL;
    int64_t seconds = unixNs / NS_PER_SECOND;
    // Division rounds toward zero, so times before 1970 leave a negative remainder, but the system
    // needs 0 to 999999999. For -1 the pair is 0 and -1, which becomes -1 second and 999999999
    // nanoseconds.
    int64_t nanoseconds = unixNs % NS_PER_SECOND;
    if (nanoseconds < 0) {
        nanoseconds += NS_PER_SECOND;
        --seconds;
    }
    // The first time is the last access, which UTIME_OMIT leaves unchanged.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
    return !path.empty() && utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::vector<std::string> listDirectory(const std::string& path)
{
    std::vector<std::string> names;
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(folder);
    return names;
}

std::vector<DirectoryEntry> listDirectoryEntries(const std::string& path)
{
    std::vector<DirectoryEntry> entries;
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return entries;
    // This descriptor belongs to the folder stream and closedir closes it, so it must not be
    // closed separately. Lookups relative to it need no joined paths.
    const int folderDescriptor = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        struct stat info {};
        // Follows links, as opening the entry would.
        if (name == "." || name == ".." || fstatat(folderDescriptor, entry->d_name, &info, 0) != 0)
            continue;
        entries.push_back({name, S_ISDIR(info.st_mode),
                           static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec});
    }
    closedir(folder);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

bool syncDirectory(const std::string& path)
{
    // An empty path stands for the current folder, which suits a caller whose file name has no
    // folder part.
    int descriptor = -1;
    do
        descriptor = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return false;
    // The result is taken before close, so only the flush decides the answer.
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

} // namespace kv::platform
