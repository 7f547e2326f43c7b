/*
 * Moves dialog packages between memory and disk and renders them as XML. Both file directions pass
 * through a memory stream, so the package's reader and writer never work on the file itself. File
 * failures come back as false with a message, while a failed XML dump gives an empty string.
 */
#include "kvdlg/DialogFiles.h"

#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"

namespace kv::tools {

bool writeDialogFile(const KvDialogData& data, const std::string& path, std::string& error)
{
    MemoryStream bytes;
    // Done before the file is created, so a refused package leaves an existing file alone.
    if (data.write(bytes) < 0) {
        error = "the dialog writer refused the package";
        return false;
    }
    const std::unique_ptr<FileStream> file = FileStream::create(path);
    if (!file || file->write(bytes.data(), bytes.size()) != bytes.size() || !file->flush()) {
        error = "can't write [" + path + "]";
        return false;
    }
    return true;
}

bool readDialogFile(const std::string& path, KvDialogData& data, std::string& error)
{
    const std::unique_ptr<FileStream> file = FileStream::openRead(path);
    if (!file) {
        error = "can't read [" + path + "]";
        return false;
    }
    MemoryStream bytes;
    std::string content(static_cast<size_t>(file->size()), '\0');
    // Writing leaves the memory stream at its end, so it has to be set back to 0 or the package
    // reader would start past the data.
    if (file->read(content.data(), static_cast<int32_t>(content.size())) != static_cast<int32_t>(content.size()) ||
        bytes.write(content.data(), static_cast<int32_t>(content.size())) < 0 || bytes.setPosition(0) != 0) {
        error = "can't read [" + path + "]";
        return false;
    }
    if (data.read(bytes, path.c_str()) < 0) {
        error = "[" + path + "] is not a readable dialog file";
        return false;
    }
    return true;
}

std::string dialogXml(const KvDialogData& data)
{
    XmlTag root("root");
    data.exportXml(root);
    MemoryStream text;
    if (root.write(text, 0) < 0)
        return {};
    std::string dumped(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(text.size()));
    // Every element begins its line with CR LF, the first one too.
    return (dumped.rfind("\r\n", 0) == 0 ? dumped.substr(2) : dumped) + "\r\n";
}

} // namespace kv::tools
