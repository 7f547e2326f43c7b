/*
 * Joins the source parser, the byte writer and the engine's reader to files on disk: building goes
 * from text through fields to bytes in memory and then to the output, printing goes from a file
 * through KvQuestData back to text.
 */
#include "kvquest/QuestFiles.h"

#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "kvquest/QuestSource.h"
#include "story/KvQuestData.h"

#include <fstream>
#include <sstream>

namespace kv::tools {

bool buildQuestFile(const std::string& sourcePath, const std::string& outputPath, std::string& error,
                    std::vector<std::string>& warnings)
{
    std::ifstream input(sourcePath, std::ios::binary);
    if (!input) {
        error = "can't read [" + sourcePath + "]";
        return false;
    }
    std::ostringstream text;
    text << input.rdbuf();
    QuestFileFields file;
    std::string problem;
    if (!parseQuestSource(text.str(), file, problem, warnings)) {
        error = sourcePath + ": " + problem;
        return false;
    }
    // The whole image is made in memory first, and the chain below creates the output only once
    // that worked, so a source that fails to parse leaves an existing output file untouched. A
    // short write or a failed flush counts as failure too.
    MemoryStream bytes;
    std::unique_ptr<FileStream> output;
    if (writeQuestFile(bytes, file) < 0 || !(output = FileStream::create(outputPath)) ||
        output->write(bytes.data(), bytes.size()) != bytes.size() || !output->flush()) {
        error = "can't write [" + outputPath + "]";
        return false;
    }
    return true;
}

std::string printQuestFile(const std::string& path, std::string& error)
{
    std::unique_ptr<FileStream> file = FileStream::openRead(path);
    if (!file) {
        error = "can't read [" + path + "]";
        return {};
    }
    std::unique_ptr<KvQuestData> data;
    if (KvQuestData::create(*file, data) < 0 || !data) {
        error = "[" + path + "] is no quest file";
        return {};
    }
    return printQuestSource(*data);
}

} // namespace kv::tools
