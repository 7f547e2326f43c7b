#include "core/session/SaveListing.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "core/session/SaveFile.h"
#include "core/stream/FileStream.h"
#include "core/time/FileTime.h"
#include "core/util/TextEncoding.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace kv {
namespace {

constexpr std::string_view SAVE_EXTENSION = ".jpg";

// The lower-case name without ".jpg" (matched without case), or "" when the
// file is not a save.
std::string saveNameOf(const std::string& fileName)
{
    if (fileName.size() <= SAVE_EXTENSION.size())
        return {};
    std::string lower(fileName.size(), '\0');
    std::transform(fileName.begin(), fileName.end(), lower.begin(), lowerAscii);
    if (!lower.ends_with(SAVE_EXTENSION))
        return {};
    lower.resize(lower.size() - SAVE_EXTENSION.size());
    return lower;
}

bool before(const SaveRecord& a, const SaveRecord& b)
{
    if (a.fileTime != b.fileTime)
        return a.fileTime < b.fileTime;
    return a.name < b.name;
}

} // namespace

SaveRecord* SaveListing::record(int32_t index)
{
    return index >= 0 && index < count() ? records_[static_cast<size_t>(index)].get() : nullptr;
}

const SaveRecord* SaveListing::record(int32_t index) const
{
    return index >= 0 && index < count() ? records_[static_cast<size_t>(index)].get() : nullptr;
}

bool SaveListing::insert(std::unique_ptr<SaveRecord> added)
{
    const auto at = std::lower_bound(records_.begin(), records_.end(), added,
                                     [](const auto& listed, const auto& newOne) { return before(*listed, *newOne); });
    if (at != records_.end() && !before(*added, **at))
        return false;
    records_.insert(at, std::move(added));
    return true;
}

bool SaveListing::rebuild(const std::string& saveFolder, const BrokenFileHandler& onBroken)
{
    logger().scriptInfo("Find save files ...");
    records_.clear();
    std::vector<std::string> listedNames;
    for (const platform::DirectoryEntry& entry : platform::listDirectoryEntries(saveFolder)) {
        const std::string name = saveNameOf(entry.name);
        if (entry.isDirectory || name.empty())
            continue;
        if (std::find(listedNames.begin(), listedNames.end(), name) != listedNames.end())
            continue;
        // The record names the file as it is on disk: on a case-sensitive
        // file system "Save1.JPG" does not open as "save1.jpg".
        const std::string path = saveFolder + "/" + entry.name;
        const auto file = FileStream::openRead(path);
        if (!file)
            continue;
        // The same conversion the saver uses for a save without a title.
        std::u16string displayName = multiByteToWide(name);
        if (!SaveFile::checkFooter(*file, displayName)) {
            logger().systemError("Ignore broken save file [%s]", path.c_str());
            if (onBroken)
                onBroken(path);
            continue;
        }
        listedNames.push_back(name);
        // Two files of one name cannot exist in one folder; a refused record only means a duplicate.
        (void)insert(std::make_unique<SaveRecord>(name, path, fileTimeFromUnixNs(entry.lastWriteNs),
                                            std::move(displayName)));
    }
    return true;
}

} // namespace kv
