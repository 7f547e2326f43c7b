// One running copy of the game per user: a named, exclusive lock held for the
// life of the owning object (and so of the process). The lock is a file lock,
// so the system frees it when the holder dies, however it dies; nothing is
// left behind that could lock out the next start.
#pragma once

#include <string>

namespace kv::platform {

enum class InstanceLockStatus {
    ACQUIRED,      // this object holds the lock
    HELD_ELSEWHERE, // another open lock of the same name holds it
    UNAVAILABLE,   // the lock file could not be made; nothing is known
};

class InstanceLock {
public:
    // Tries once, without waiting, to take the lock `name` in `directory`.
    InstanceLock(const std::string& name, const std::string& directory);
    // Same, in defaultDirectory().
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    InstanceLockStatus status() const { return status_; }
    bool acquired() const { return status_ == InstanceLockStatus::ACQUIRED; }
    const std::string& path() const { return path_; }

    // $XDG_RUNTIME_DIR when it names an existing absolute folder (it is private
    // to the user), else the temp folder.
    static std::string defaultDirectory();
    // The lock file for `name` in `directory`. In a shared temp folder the
    // user id is part of the name, so each user has a lock of his own.
    static std::string lockPath(const std::string& name, const std::string& directory);

private:
    std::string path_;
    int descriptor_ = -1;
    InstanceLockStatus status_ = InstanceLockStatus::UNAVAILABLE;
};

} // namespace kv::platform
