#include "platform/process/DetachedProcess.h"

#include "platform/process/ArgumentVector.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace kv::platform {
namespace {

// The game may block or ignore signals for its own threads; the started
// program begins with none blocked and the usual ones at their defaults.
bool prepareAttributes(posix_spawnattr_t& attributes)
{
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    return posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
           posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

void reap(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int startDetachedProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    ArgumentVector argv(program, arguments);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    pid_t child = -1;
    const bool started = prepareAttributes(attributes) &&
                         posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    if (!started)
        return -1;
    try {
        std::thread(reap, child).detach();
    } catch (const std::system_error&) {
        // No thread to wait with: the child stays a zombie until the game
        // ends, which is better than blocking the game on a browser.
    }
    return child;
}

} // namespace kv::platform
