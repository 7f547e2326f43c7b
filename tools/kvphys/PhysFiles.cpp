/*
 * Moves physics model descriptions between fields, the file pair NAME.fh4 and NAME.fx4, and XML
 * text. Writing builds both files in memory before either is opened, so a description that can't
 * be written out leaves the disk untouched. Dumping goes through the engine's own reader, header
 * first, since the geometry is read against the actors the header gave. Both ways report failure
 * through `error`.
 */
#include "character/PhysicsModelData.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "kvphys/PhysFileWriter.h"

namespace kv::tools {

namespace {

bool saveFile(const std::string& path, MemoryStream& bytes, std::string& error)
{
    std::unique_ptr<FileStream> file = FileStream::create(path);
    // A short write counts as a failure, and so does a failed flush, as buffered bytes may not
    // have reached the file before it.
    if (!file || file->write(bytes.data(), bytes.size()) != bytes.size() || !file->flush()) {
        error = "can't write [" + path + "]";
        return false;
    }
    return true;
}

} // namespace

bool writePhysFiles(const PhysModelFields& model, const std::string& name, std::string& error)
{
    MemoryStream header;
    MemoryStream data;
    if (writePhysHeader(header, model) < 0 || writePhysData(data, model) < 0) {
        error = "can't write the description of [" + name + "] to memory";
        return false;
    }
    // The header is saved first, and when that fails the data file is not tried, so `error` names
    // the first file that failed.
    return saveFile(name + ".fh4", header, error) && saveFile(name + ".fx4", data, error);
}

std::string dumpPhysFiles(const std::string& name, std::string& error)
{
    std::unique_ptr<FileStream> header = FileStream::openRead(name + ".fh4");
    if (!header) {
        error = "can't read [" + name + ".fh4]";
        return {};
    }
    KvPhysicsModelData model;
    if (!model.readHeader(*header, name)) {
        error = "[" + name + ".fh4] is no physics model description";
        return {};
    }
    // A missing data file is no error and gives an export from the header alone; one that is there
    // but doesn't fit the header is refused.
    if (std::unique_ptr<FileStream> data = FileStream::openRead(name + ".fx4")) {
        if (model.readData(*data, 0) < 0) {
            error = "[" + name + ".fx4] does not fit its header";
            return {};
        }
    }
    XmlTag root("physics-model");
    model.exportXml(root);
    MemoryStream text;
    if (root.write(text, 0) < 0) {
        error = "can't export [" + name + "]";
        return {};
    }
    std::string dumped(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(text.size()));
    // Every element begins its line with CR LF, the first one too.
    return dumped.rfind("\r\n", 0) == 0 ? dumped.substr(2) : dumped;
}

} // namespace kv::tools
