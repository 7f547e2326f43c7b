#include "FuzzInput.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace kv::fuzz {
namespace {

// A folder of this process's own, made on first use and removed at exit. It
// lies in memory where the system offers a memory file system: a target
// rewrites its files for every input, and a disk file system may write each
// one through.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path(error);
        std::random_device random;
        for (int attempt = 0; attempt < 16 && !error && path_.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("kv-fuzz-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, error))
                path_ = candidate.string();
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

FuzzInput::FuzzInput(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

MemoryStream FuzzInput::stream()
{
    MemoryStream stream;
    stream.borrow(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    return stream;
}

std::string FuzzInput::file(const std::string& name)
{
    return writeScratchFile(name, bytes_);
}

const std::string& FuzzInput::scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path();
}

std::string FuzzInput::writeScratchFile(const std::string& name, std::span<const uint8_t> bytes)
{
    if (scratchFolder().empty())
        return {};
    // Written without syncing: the file only has to outlive the input.
    const std::string path = scratchFolder() + "/" + name;
    // A new file each time: ext4 writes a truncated file through on close.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? path : std::string();
}

} // namespace kv::fuzz
