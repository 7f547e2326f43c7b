/*
 * Builds an XML text from a header and a list of root elements and sends it to a stream or a file.
 * Callers add roots, fill them through the returned references, and then save. A negative count
 * from any step stops the output and becomes the result.
 */
#include "core/xml/XmlDocument.h"

#include "core/file/FilePath.h"
#include "core/stream/DataStream.h"
#include "core/stream/FileStream.h"

namespace kv {
namespace {

int32_t putText(DataStream& stream, const std::string& text)
{
    const auto n = static_cast<int32_t>(text.size());
    const int32_t written = n == 0 ? 0 : stream.write(text.data(), n);
    // A short write counts as a failure and becomes -1; a negative code from the stream is passed
    // on.
    return written == n ? n : (written < 0 ? written : -1);
}

} // namespace

XmlTag& XmlDocument::addRoot(std::string_view name)
{
    // Each root has its own allocation, so the returned reference survives later additions but not
    // clear or release.
    roots_.push_back(std::make_unique<XmlTag>(name));
    return *roots_.back();
}

int32_t XmlDocument::write(DataStream& stream, const std::string& doctype, const std::string& stylesheet,
                           const XmlTag* extra) const
{
    std::string header = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";
    if (!doctype.empty())
        header += "<!DOCTYPE objects SYSTEM \"" + doctype + "\">\r\n";
    header += "<?xml-stylesheet type='text/xsl' href='" + stylesheet + "'?>\r\n";
    int32_t total = putText(stream, header);
    for (const auto& root : roots_) {
        if (total < 0)
            return total;
        // Depth 1 makes each root start on a new line indented by two spaces, which leaves an
        // empty line after the header.
        const int32_t result = root->write(stream, 1);
        total = result < 0 ? result : total + result;
    }
    if (extra && total >= 0) {
        const int32_t result = extra->write(stream, 1);
        total = result < 0 ? result : total + result;
    }
    return total;
}

// Linux files carry no hidden or system attribute, so `visible` changes
// nothing here (see PortingChoices.h).
bool XmlDocument::save(const std::string& path, bool /*visible*/, const std::string& doctype,
                       const std::string& stylesheet, const XmlTag* extra)
{
    if (path.empty())
        return false;
    FilePath file(path);
    if (file.empty())
        return false;
    file.replaceExtension(".xml");
    // The names are stored before the file is opened, so they change even when the save then
    // fails.
    fileName_ = file.join();
    doctype_ = doctype;
    stylesheet_ = stylesheet;
    // A folder that cannot be made shows as the file failing to open below.
    (void)file.createDirectories();
    const auto stream = FileStream::create(fileName_);
    if (!stream)
        return false;
    // A failed write skips the flush, and a failed flush also makes the save fail.
    return write(*stream, doctype_, stylesheet_, extra) >= 0 && stream->flush();
}

void XmlDocument::release()
{
    clear();
    fileName_.clear();
    doctype_.clear();
    stylesheet_.clear();
}

} // namespace kv
