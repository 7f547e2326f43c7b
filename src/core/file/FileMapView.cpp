#include "core/file/FileMapView.h"

#include "platform/file/FileMapping.h"

namespace kv {

FileMapView::~FileMapView()
{
    release();
}

bool FileMapView::release()
{
    if (!base_)
        return false;
    if (wholeFile_)
        wholeFile_.reset();
    else
        platform::unmapView(base_, length_);
    base_ = nullptr;
    length_ = 0;
    bytes_ = nullptr;
    size_ = 0;
    return true;
}

} // namespace kv
