/*
 * Maps regions of one open file into views and counts the views handed out. mapView() gives each
 * view a mapping of its own; mapWindow() does the same in write mode, but in read mode lets views
 * share one mapping of the whole file. open() must come first, and views go back through
 * unmapView() before close(), which otherwise logs an error.
 */
#include "core/file/FileMap.h"

#include "core/file/FileMapView.h"
#include "core/log/Logger.h"
#include "platform/file/FileMapping.h"

#include <cstdint>

namespace kv {

FileMap::FileMap() = default;

FileMap::~FileMap()
{
    close();
}

bool FileMap::open(const std::string& name, bool writeMode)
{
    if (mapping_)
        return logger().error("Can't twice open memory map to [%s]", name.c_str());
    mapping_ = platform::FileMapping::open(name, writeMode);
    if (!mapping_)
        return logger().error("Cannot open map file [%s]%s", name.c_str(), writeMode ? " (write mode)" : "");
    writeMode_ = writeMode;
    return true;
}

void FileMap::close()
{
    if (!mapping_)
        return;
    if (references_ > 0)
        logger().error("Can't delete memory map handler %08X at %08X: not all references released",
                       static_cast<unsigned>(mapping_->handle()),
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    references_ = 0;
    // This gives up only the map's own share. Views from mapWindow() hold theirs, so the shared
    // mapping goes with the last holder.
    wholeFile_.reset();
    wholeLength_ = 0;
    mapping_.reset();
    writeMode_ = false;
}

int64_t FileMap::fileSize() const
{
    return mapping_ ? mapping_->fileSize() : -1;
}

bool FileMap::mapView(FileMapView& view, int64_t offset, int32_t size)
{
    if (!mapping_)
        return logger().systemError("Can't create new map: open mapping file first");
    // The old mapping is given up before the new region is checked, so a refused region does not
    // bring it back.
    if (view.mapped())
        // Remapping a view: the old mapping goes whether or not it was still held.
        (void)unmapView(view);
    int64_t fileBytes = 0;
    if (!regionInFile(offset, size, fileBytes))
        return false;
    const auto granularity = static_cast<int64_t>(platform::mapGranularity());
    // A mapping must start on a granularity boundary. With a granularity of 65536, offset 70000
    // and size 100, the mapping starts at 65536 and is 4564 bytes long, and the view's bytes begin
    // 4464 into it.
    const int64_t aligned = offset - offset % granularity;
    const auto length = static_cast<size_t>(size + (offset - aligned));
    void* base = mapping_->map(aligned, length);
    if (!base)
        return logger().error("Cannot open file map at 0x%08X, ERROR=%i", static_cast<unsigned>(mapping_->handle()),
                              platform::lastSystemError());
    view.base_ = base;
    view.length_ = length;
    view.bytes_ = static_cast<uint8_t*>(base) + (offset - aligned);
    view.size_ = size;
    ++references_;
    return true;
}

bool FileMap::regionInFile(int64_t offset, int32_t size, int64_t& fileBytes) const
{
    fileBytes = mapping_->fileSize();
    // A region may end exactly at the end of the file, but an empty one is refused.
    if (offset < 0 || size <= 0 || offset + size > fileBytes)
        return logger().error("Cannot open file map at 0x%08X, ERROR=%i", static_cast<unsigned>(mapping_->handle()),
                              -1);
    return true;
}

bool FileMap::mapWindow(FileMapView& view, int64_t offset, int32_t size)
{
    if (!mapping_)
        return logger().systemError("Can't create new map: open mapping file first");
    if (writeMode_)
        return mapView(view, offset, size);
    if (view.mapped())
        // Remapping a view: the old mapping goes whether or not it was still held.
        (void)unmapView(view);
    int64_t fileBytes = 0;
    if (!regionInFile(offset, size, fileBytes))
        return false;
    // If 1000 bytes were mapped and a window now ends at 1100, the whole file is mapped anew at
    // its present size. Views on the earlier mapping keep it alive through their own share.
    if (!wholeFile_ || offset + size > wholeLength_) {
        // Mapped again when the file has grown since.
        const auto length = static_cast<size_t>(fileBytes);
        void* base = mapping_->map(0, length);
        if (!base)
            return logger().error("Cannot open file map at 0x%08X, ERROR=%i",
                                  static_cast<unsigned>(mapping_->handle()), platform::lastSystemError());
        wholeFile_ = std::shared_ptr<void>(base, [length](void* mapped) {
            // The last view is gone; nothing is left to report a failure to.
            (void)platform::unmapView(mapped, length);
        });
        // Set only after the mapping succeeded, so a failed attempt leaves the earlier mapping and
        // its length in step.
        wholeLength_ = fileBytes;
    }
    const auto granularity = static_cast<int64_t>(platform::mapGranularity());
    const int64_t aligned = offset - offset % granularity;
    auto* const whole = static_cast<uint8_t*>(wholeFile_.get());
    // Nothing is mapped for the window itself: base and length describe the aligned range as
    // mapView() would, but lie inside the shared mapping.
    view.base_ = whole + aligned;
    view.length_ = static_cast<size_t>(size + (offset - aligned));
    view.bytes_ = whole + offset;
    view.size_ = size;
    view.wholeFile_ = wholeFile_;
    ++references_;
    return true;
}

bool FileMap::unmapView(FileMapView& view)
{
    if (!view.release())
        return false;
    // close() sets the count to zero, so a view handed back after it must not push the count below
    // that.
    if (references_ > 0)
        --references_;
    return true;
}

} // namespace kv
