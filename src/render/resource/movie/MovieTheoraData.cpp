/*
 * Ties a movie's decoder to the package file it reads. create makes the object without touching
 * the file, TheoraOpen opens a view and lends its bytes to the memory stream, and the decoder
 * reads through that stream once its headers are read. Teardown runs the other way: decoder,
 * stream, view.
 */
#include "render/resource/movie/MovieTheoraData.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceSlot.h"

namespace kv {

MovieTheoraData::MovieTheoraData(ResourceDB& files, std::string_view name) : files_(files), name_(name) {}

MovieTheoraData::~MovieTheoraData()
{
    // The decoder keeps a pointer to file_, so it lets go before the stream does.
    close();
    closeStream();
}

int32_t MovieTheoraData::create(ResourceSlot& slot, std::unique_ptr<MovieTheoraData>& out)
{
    out = std::make_unique<MovieTheoraData>(slot.context().database, slot.nameView());
    return 0;
}

void MovieTheoraData::releaseHeader(const char*)
{
    close();
    closeStream();
}

void MovieTheoraData::close()
{
    decoder_.close();
}

void MovieTheoraData::closeStream()
{
    if (!view_.open())
        return;
    // file_ only borrows the view's bytes, so it has to drop them before the view is given back.
    file_.release();
    (void)files_.closeView(view_); // a view that cannot be given back is logged there
}

bool TheoraOpen(MovieTheoraData& data)
{
    if (data.streamOpen()) {
        logger().systemError("Can't twice open movie stream[%s]", data.name_.c_str());
        return false;
    }
    const PackageFileId id = data.files_.find(MovieTheoraData::EXTENSION, data.name_, "");
    if (id == NO_PACKAGE_FILE)
        return logger().error("TheoraOpen Failed: Can't find OGG video file [%s]", data.name_.c_str());
    if (!data.files_.openView(id, data.view_))
        return false;
    logger().systemInfo("Theora: Open file [%s]", (data.name_ + MovieTheoraData::EXTENSION).c_str());
    // The decoder only reads through the stream.
    data.file_.borrow(const_cast<uint8_t*>(data.view_.bytes()), data.view_.size());
    return true;
}

bool TheoraClose(MovieTheoraData& data)
{
    // The lookup decides the message and the result only; the stream is closed either way.
    const bool found = data.files_.find(MovieTheoraData::EXTENSION, data.name_, "") != NO_PACKAGE_FILE;
    if (!found)
        logger().error("TheoraClose Failed: Can't find OGG video file [%s]", data.name_.c_str());
    // A stream left open would hold its file for the rest of the session.
    data.closeStream();
    return found;
}

} // namespace kv
