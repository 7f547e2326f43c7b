/*
 * Turns light sets and sky data into file bytes and puts finished bytes on disk. Both compile
 * functions note the log's record count, run the engine's parser, serialize what it made and then
 * gather the warnings and errors logged since that mark, so the mark has to be taken before
 * parsing. Serializing goes ahead even when the parser complained, which leaves it to the caller
 * to look at both the problems and the written flag. The file writer uses the same mark to find
 * the reason for a failed write.
 */
#include "kvscene/SceneDataWriter.h"

#include "core/file/FileReplacement.h"
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSetSource.h"
#include "core/resource/kinds/SkySource.h"
#include "core/stream/ExactIo.h"

namespace kv {
namespace {

// Light set files ship as packed blocks, as the packages' other data do; the
// record's zeroed name tail packs well.
constexpr bool PACK_LIGHT_SETS = true;
constexpr int32_t LIGHT_SET_PACK_LEVEL = 9;

// The parser reports through the engine's log; the errors and warnings
// appended since `first` are the caller's to show.
std::vector<std::string> problemsSince(int32_t first)
{
    const Logger& log = logger();
    std::vector<std::string> problems;
    // Records are numbered from 0, so an earlier count is the index of the next record: with first
    // 3 and a count of 5, records 3 and 4 are looked at.
    for (int32_t i = first; i < log.recordCount(); ++i) {
        const LogRecord record = log.record(i);
        if (record.kind == LOG_ERROR || record.kind == LOG_WARNING)
            problems.push_back(record.text);
    }
    return problems;
}

} // namespace

bool writeLightSetFile(const LightSet& set, MemoryStream& out)
{
    MemoryStream record;
    if (set.write(record) != LightSet::SIZE)
        return false;
    return record.writePacked(out, LIGHT_SET_PACK_LEVEL, PACK_LIGHT_SETS) >= 0;
}

bool writeSkyFile(const KvSkyDataInstance& sky, MemoryStream& out)
{
    return sky.write(out) == KvSkyDataInstance::FILE_SIZE;
}

SceneSourceResult compileLightSetSource(std::string_view text, std::string_view name)
{
    SceneSourceResult result;
    const int32_t first = logger().recordCount();
    const LightSet set = parseLightSetSource(text, name);
    result.written = writeLightSetFile(set, result.bytes);
    result.problems = problemsSince(first);
    return result;
}

SceneSourceResult compileSkySource(std::string_view text, std::string_view sourceName)
{
    SceneSourceResult result;
    const int32_t first = logger().recordCount();
    // Parsing starts from a filled-in set, so a key the source leaves out keeps its default.
    KvSkyDataInstance sky = defaultSkyData();
    parseSkySource(text, sourceName, sky);
    result.written = writeSkyFile(sky, result.bytes);
    result.problems = problemsSince(first);
    return result;
}

bool writeSceneDataFile(MemoryStream& bytes, const std::string& path, std::string& error)
{
    const int32_t first = logger().recordCount();
    const bool written = replaceFile(path, [&bytes](DataStream& file) {
        return writeExact(file, bytes.data(), bytes.size()) == bytes.size();
    });
    if (!written) {
        const std::vector<std::string> problems = problemsSince(first);
        // The last problem logged is taken as the reason; with none logged the message ends after
        // the path.
        error = "can't write [" + path + "]" + (problems.empty() ? std::string() : ": " + problems.back());
    }
    return written;
}

} // namespace kv
