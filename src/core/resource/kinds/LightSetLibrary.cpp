/*
 * Keeps light sets in an array sorted by name and fills it on demand. A request looks the name up
 * by binary search; on a miss it builds a record, loads it from the package database and inserts
 * it at the place the search found. The records are held by unique_ptr, so an insertion moves the
 * pointers in the array but not the records that callers hold. Installing the defaults empties the
 * array first, which ends every pointer handed out before.
 */
#include "core/resource/kinds/LightSetLibrary.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/resource/kinds/LightSetSource.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"

#include <algorithm>

namespace kv {
namespace {

constexpr const char* LIBRARY_DEFAULT_SET = "default";
constexpr const char* LIBRARY_BUILT_IN_SETS[] = {"selection_default", LIBRARY_DEFAULT_SET, "lsdefaultsprite"};
constexpr const char* LIBRARY_SPRITE_SET = "lsdefaultsprite";

// Sprites are lit by their own colours alone.
void makeSpriteLighting(LightingBlock& block)
{
    block.global = {1.0f, 1.0f, 1.0f};
    block.main = {0.0f, 0.0f, 0.0f};
    block.ambient = {1.0f, 1.0f, 1.0f};
    block.diffuse = {0.0f, 0.0f, 0.0f};
    block.specular = {0.0f, 0.0f, 0.0f};
    block.env = {1.0f, 1.0f, 1.0f};
}

} // namespace

LightSetLibrary::LightSetLibrary(ResourceContext& context) : DataManager(context, dataManagerInfo(DATA_LIGHT_SETS)) {}

// Refuses without touching the stream, since the sets come in through request.
int32_t LightSetLibrary::readResource(DataStream& stream, const char* name, int32_t mode)
{
    (void)stream;
    (void)name;
    (void)mode;
    logger().error("This resource (LSL) loaded at request base only");
    return -1;
}

bool LightSetLibrary::preload()
{
    installDefaults();
    return true;
}

void LightSetLibrary::releaseAll()
{
    sets_.clear();
    sets_.shrink_to_fit();
}

std::vector<std::unique_ptr<LightSet>>::iterator LightSetLibrary::position(std::string_view name)
{
    // std::string_view compares bytes as unsigned char, the array's order.
    return std::lower_bound(sets_.begin(), sets_.end(), name,
        [](const std::unique_ptr<LightSet>& set, std::string_view key) { return set->nameView() < key; });
}

// Doesn't look for an equal name; the caller has to make sure that there is none, as
// installDefaults does by emptying the array first.
void LightSetLibrary::insert(std::unique_ptr<LightSet> set)
{
    const auto at = position(set->nameView());
    sets_.insert(at, std::move(set));
}

LightSet* LightSetLibrary::request(const char* name, bool quiet)
{
    // Only a null name turns into the default set; an empty string goes on to the other overload
    // and is refused there.
    return request(std::string_view(name ? name : LIBRARY_DEFAULT_SET), quiet);
}

LightSet* LightSetLibrary::request(std::string_view name, bool quiet)
{
    if (name.empty()) {
        logger().scriptError("Can't request lightset with empty NAME!! []");
        return nullptr;
    }
    // A record stores at most NAME_LIMIT characters. A longer key would not equal its own stored
    // name, and each request would then load and insert another copy.
    const std::string_view wanted = name.substr(0, std::min(name.size(), NAME_LIMIT));
    const auto at = position(wanted);
    if (at != sets_.end() && (*at)->nameView() == wanted)
        return at->get();
    auto set = std::make_unique<LightSet>(wanted);
    // load must leave sets_ alone, because `at` is used after it and an insertion or removal could
    // invalidate that iterator. A failed load isn't remembered, so the next request for the name
    // searches the database again.
    if (!load(*set, wanted, false, quiet))
        return nullptr;
    return sets_.insert(at, std::move(set))->get();
}

bool LightSetLibrary::load(LightSet& record, std::string_view name, bool refresh, bool quiet)
{
    std::string fileName(name);
    // With no detail level function set, the plain file name is used.
    if (detailLevel_ && detailLevel_() == 0)
        fileName += FIXED_PIPELINE_SUFFIX;
    // The suffix counts towards the limit: a name of 123 characters keeps it whole, as 123 + 4 =
    // 127.
    fileName.resize(std::min(fileName.size(), NAME_LIMIT));
    if (refresh)
        return logger().error("Refresh load NOT valid in release exe");
    ResourceDB& database = dataContext().database;
    // A database that isn't ready counts as a missing file, so the request ends in the same
    // warning and not in a lookup.
    const PackageFileId id = database.ready() ? database.find(compiledExtension(), fileName, packageMask())
                                              : NO_PACKAGE_FILE;
    if (id == NO_PACKAGE_FILE) {
        if (!quiet)
            logger().warning("Can't find lightset [%s]: no file [%s%s]", std::string(name).c_str(), fileName.c_str(),
                             compiledExtension());
        return false;
    }
    MemoryStream file;
    if (!database.load(id, file))
        return false;
    if (!readCompiled(file, record, fileName + compiledExtension()))
        return false;
    // The file's own name has just been read into the record. The requested name replaces it,
    // because the array is sorted and searched by this field, and the file name may carry the
    // pipeline suffix.
    copyString128(record.name, name);
    return true;
}

bool LightSetLibrary::readCompiled(DataStream& file, LightSet& record, const std::string& fileName)
{
    MemoryStream content;
    if (content.readPacked(file, -1, false, MAX_FILE_SIZE) < 0 || content.size() == 0)
        return logger().error("Invalid data format in [%s]", fileName.c_str());
    // readLeading starts at the current position, so the unpacked content has to be rewound first.
    content.setPosition(0);
    // A count above zero is enough. Fields beyond a short file keep what the record held before,
    // which for a new set from request are the defaults.
    if (record.readLeading(content) <= 0)
        return logger().error("Invalid data format in [%s]", fileName.c_str());
    // Set after reading, since the flags from the file would overwrite it.
    record.flags |= LightSet::FLAG_COMPILED;
    return true;
}

void LightSetLibrary::installDefaults()
{
    releaseAll();
    ResourceDB& database = dataContext().database;
    for (const char* name : LIBRARY_BUILT_IN_SETS) {
        // A set that has a package file is left out here, so that its first request loads the file
        // instead of finding a built-in record.
        if (database.ready() && database.find(compiledExtension(), name, packageMask()) != NO_PACKAGE_FILE)
            continue;
        auto set = std::make_unique<LightSet>(name);
        if (std::string_view(name) == LIBRARY_SPRITE_SET) {
            makeSpriteLighting(set->exterior);
            makeSpriteLighting(set->interior);
        }
        insert(std::move(set));
    }
}

// Returns false even when each step works: the source is parsed and written to memory only, then
// the save is refused.
bool LightSetLibrary::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    ResourceDB& database = dataContext().database;
    if (!database.ready() && !database.initialize())
        return logger().error("Can't compile [%s]: the resource database is not ready", sourcePath.c_str());
    const std::unique_ptr<FileStream> source = FileStream::openRead(sourcePath);
    std::string text;
    if (!source || readStreamText(*source, text) < 0)
        return logger().error("Cannot open lightset source file [%s]", sourcePath.c_str());
    const LightSet set = parseLightSetSource(text, name);
    MemoryStream compiled;
    if (set.write(compiled) < 0)
        return logger().error("Failed while write to file [%s]", targetPath.c_str());
    // The release engine writes no data files: it refuses before the target
    // is touched, so a compiled light set already there stays whole.
    logger().error("Stream save not possible in release exe");
    return logger().error("Failed while write to file [%s]", targetPath.c_str());
}

} // namespace kv
