#include "core/file/FileReplacement.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "platform/fs/FileSystem.h"

namespace kv {
namespace {

// The folder holding `path` ("" for the working folder).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

FileReplacement::FileReplacement(std::string path, std::string temporaryPath, std::unique_ptr<FileStream> file)
    : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), file_(std::move(file))
{
}

std::unique_ptr<FileReplacement> FileReplacement::create(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::string temporaryPath = path + TEMPORARY_SUFFIX;
    auto file = FileStream::create(temporaryPath);
    if (!file)
        return nullptr;
    return std::unique_ptr<FileReplacement>(new FileReplacement(path, std::move(temporaryPath), std::move(file)));
}

FileReplacement::~FileReplacement()
{
    if (file_)
        discard();
}

DataStream& FileReplacement::stream()
{
    return *file_;
}

void FileReplacement::discard()
{
    file_.reset();
    // The temporary file may never have been made.
    (void)platform::removeFile(temporaryPath_);
}

bool FileReplacement::commit()
{
    if (!file_)
        return logger().error("Can't replace file [%s]: already finished", path_.c_str());
    if (!file_->flush()) {
        discard();
        return logger().error("Can't write file [%s]: the device refused the data", temporaryPath_.c_str());
    }
    file_.reset();
    if (!platform::renameFile(temporaryPath_, path_)) {
        // Already failing; a leftover temporary file is replaced by the next attempt.
        (void)platform::removeFile(temporaryPath_);
        return logger().error("Can't replace file [%s] with [%s]", path_.c_str(), temporaryPath_.c_str());
    }
    // The rename itself lives in the folder; without this a crash could
    // bring back the old file. The new contents are in place either way.
    (void)platform::syncDirectory(folderOf(path_));
    return true;
}

bool replaceFile(const std::string& path, const std::function<bool(DataStream&)>& write)
{
    const auto replacement = FileReplacement::create(path);
    if (!replacement)
        return logger().error("Can't create file [%s]", (path + FileReplacement::TEMPORARY_SUFFIX).c_str());
    return write(replacement->stream()) && replacement->commit();
}

} // namespace kv
