/*
 * Runs a sky text source through the import as far as a compiled copy in memory, then refuses to
 * save it. The text is read whole, parsed over the default records and serialized, so problems in
 * the source are logged on the way. Every return of compile() goes through a logged error.
 */
#include "core/resource/kinds/SkyDataManager.h"

#include "core/package/ResourceDB.h"
#include "core/resource/kinds/SkySource.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"

namespace kv {

bool SkyDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    ResourceDB& database = dataContext().database;
    if (!database.ready() && !database.initialize())
        return logger().error("Can't compile [%s]: the resource database is not ready", sourcePath.c_str());
    const std::unique_ptr<FileStream> source = FileStream::openRead(sourcePath);
    if (!source)
        return logger().error("Sky: Can't open file [%s]", sourcePath.c_str());
    std::string text;
    if (readStreamText(*source, text) < 0)
        return logger().error("Fail to import sky data from file [%s]", sourcePath.c_str());
    // The defaults must be in place before parsing, because the parser stores just the values it
    // finds.
    KvSkyDataInstance sky = defaultSkyData();
    parseSkySource(text, name, sky);
    // This stream is local and is dropped on return; writing to it shows whether the records can
    // be serialized.
    MemoryStream compiled;
    if (sky.write(compiled) < 0)
        return logger().error("Can't write sky %s data to RAM package", name.c_str());
    // The release engine writes no data files: it refuses before the target
    // is touched, so compiled sky data already there stays whole.
    logger().error("Stream save not possible in release exe");
    return logger().error("Failed while write to file [%s]", targetPath.c_str());
}

} // namespace kv
