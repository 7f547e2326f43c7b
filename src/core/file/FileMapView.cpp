/*
 * Lets go of a mapped view: a window drops its share of the whole-file mapping, while another view
 * unmaps its own. A null base_ means nothing is held.
 */
#include "core/file/FileMapView.h"

#include "core/log/Logger.h"
#include "platform/file/FileMapping.h"

namespace kv {

FileMapView::~FileMapView()
{
    // An unmapped view has nothing to release.
    (void)release();
}

bool FileMapView::release()
{
    if (!base_)
        return false;
    if (wholeFile_)
        wholeFile_.reset();
    else if (!platform::unmapView(base_, length_))
        logger().systemError("Can't unmap file view, ERROR=%i", platform::lastSystemError());
    base_ = nullptr;
    length_ = 0;
    bytes_ = nullptr;
    size_ = 0;
    return true;
}

} // namespace kv
