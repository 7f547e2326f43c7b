/*
 * Adapts a platform file handle to the stream interface, narrowing its sizes and positions to 32
 * bits. Streams are made only through the opening functions, so an existing stream has a handle.
 * Whether that handle is writable is noted once and decides if closing has to sync.
 */
#include "core/stream/FileStream.h"

namespace kv {

std::unique_ptr<FileStream> FileStream::open(const std::string& path, platform::FileAccess access,
                                             platform::FileCreation creation)
{
    auto file = platform::FileHandle::open(path, access, creation);
    if (!file)
        return nullptr;
    return std::unique_ptr<FileStream>(new FileStream(std::move(file)));
}

std::unique_ptr<FileStream> FileStream::openRead(const std::string& path)
{
    return open(path, platform::FileAccess::READ, platform::FileCreation::OPEN_EXISTING);
}

std::unique_ptr<FileStream> FileStream::create(const std::string& path)
{
    return open(path, platform::FileAccess::WRITE, platform::FileCreation::CREATE_ALWAYS);
}

// writeMode_ asks file_, not the parameter, which has been moved from by then; file_ must
// therefore stay declared before writeMode_.
FileStream::FileStream(std::unique_ptr<platform::FileHandle> file)
    : file_(std::move(file)), writeMode_(file_->writable())
{
}

FileStream::~FileStream()
{
    // A destructor cannot report; writers that care call flush() and check it.
    if (writeMode_)
        (void)file_->sync();
}

bool FileStream::reserve(int32_t n)
{
    return n >= 0 && writeMode_;
}

int32_t FileStream::write(const void* bytes, int32_t n)
{
    // An empty request answers 0 and not a failure, without touching the file.
    if (!bytes || n <= 0)
        return 0;
    return static_cast<int32_t>(file_->write(bytes, n));
}

int32_t FileStream::read(void* bytes, int32_t n)
{
    if (!bytes || n <= 0)
        return 0;
    return static_cast<int32_t>(file_->read(bytes, n));
}

int32_t FileStream::tell()
{
    return static_cast<int32_t>(file_->tell());
}

int32_t FileStream::setPosition(int32_t position)
{
    // A negative target is clamped to the start: seek(10, STREAM_END) in a 4-byte file asks for -6
    // and goes to 0.
    return static_cast<int32_t>(file_->seek(position < 0 ? 0 : position));
}

int32_t FileStream::size()
{
    return static_cast<int32_t>(file_->size());
}

bool FileStream::flush()
{
    return file_->sync();
}

} // namespace kv
