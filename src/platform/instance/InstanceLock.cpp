#include "platform/instance/InstanceLock.h"

#include "platform/env/Environment.h"
#include "platform/fs/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::platform {
namespace {

// A lock name may hold any character but '/'.
std::string fileNameFor(const std::string& name)
{
    std::string fileName = name.empty() ? std::string("instance") : name;
    for (char& c : fileName) {
        if (c == '/')
            c = '_';
    }
    return fileName;
}

std::string temporaryDirectory()
{
    if (auto tmp = environmentVariable("TMPDIR"); tmp && !tmp->empty() && (*tmp)[0] == '/' && directoryExists(*tmp))
        return *tmp;
    return "/tmp";
}

} // namespace

std::string InstanceLock::defaultDirectory()
{
    if (auto runtime = environmentVariable("XDG_RUNTIME_DIR");
        runtime && !runtime->empty() && (*runtime)[0] == '/' && directoryExists(*runtime))
        return *runtime;
    return temporaryDirectory();
}

std::string InstanceLock::lockPath(const std::string& name, const std::string& directory)
{
    std::string fileName = fileNameFor(name);
    const auto runtime = environmentVariable("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != directory)
        fileName += "." + std::to_string(getuid());
    return directory + "/" + fileName + ".lock";
}

InstanceLock::InstanceLock(const std::string& name) : InstanceLock(name, defaultDirectory()) {}

InstanceLock::InstanceLock(const std::string& name, const std::string& directory)
    : path_(lockPath(name, directory))
{
    // O_NOFOLLOW: in a shared folder another user's symbolic link must not
    // make us open (and lock) a file of his choosing.
    do {
        descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0)
        return;
    int result;
    do {
        result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        status_ = InstanceLockStatus::ACQUIRED;
        return;
    }
    status_ = errno == EWOULDBLOCK ? InstanceLockStatus::HELD_ELSEWHERE : InstanceLockStatus::UNAVAILABLE;
    ::close(descriptor_);
    descriptor_ = -1;
}

InstanceLock::~InstanceLock()
{
    // Closing frees the lock. The file stays: removing it would let a third
    // process lock a new file while a second still waits on the old one.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

} // namespace kv::platform
