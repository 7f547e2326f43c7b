/*
 * Makes a uniquely named folder, resolves relative names under it for reading and writing, and
 * deletes the whole tree on destruction.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::test {

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so this must be a writable string; afterwards it holds
    // the real folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error_code a failed removal is not thrown, which would end the program from a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const
{
    return path_ + "/" + relative;
}

void TempDir::write(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path target = file(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << bytes;
}

std::string TempDir::read(const std::string& relative) const
{
    std::ifstream in(file(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::makeUnopenable(const std::string& relative) const
{
    const std::string target = file(relative);
    sockaddr_un address{};
    // The terminating null must fit too: where sun_path has 108 bytes, as on Linux, the longest
    // path is 107.
    if (target.size() >= sizeof(address.sun_path))
        return false;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, target.c_str(), target.size() + 1);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor < 0)
        return false;
    const bool bound = bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // Closing does not unlink the socket, so its entry stays on disk.
    close(descriptor);
    return bound;
}

} // namespace kv::test
