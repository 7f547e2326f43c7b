// kvactions' compile step: the engine's text reader, then the engine's .as
// writer, so what the tool writes is what the game reads back.
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/util/TextLines.h"
#include "kvactions/ActionsFileWriter.h"
#include "ui/SceneActionData.h"

namespace kv::tools {

bool compileActionSource(const std::string& sourcePath, const std::string& outputPath, std::string& error)
{
    TextFileLines source;
    if (!source.load(sourcePath, true)) {
        error = "can't read [" + sourcePath + "]";
        return false;
    }
    // The reader takes a stream, so the text is copied into one and rewound to the start before
    // reading.
    MemoryStream text;
    const std::string& bytes = source.text();
    if (!bytes.empty() && text.write(bytes.data(), static_cast<int32_t>(bytes.size())) < 0) {
        error = "can't hold [" + sourcePath + "] in memory";
        return false;
    }
    (void)text.setPosition(0);
    // The result of readText is dropped: a source with broken lines still goes on to be written,
    // and main counts the errors from the log.
    KvSceneActionData data;
    (void)data.readText(text, sourcePath);
    // Compiled in memory first, so a failure here leaves the output path untouched.
    MemoryStream compiled;
    if (data.write(compiled) < 0) {
        error = "can't write the compiled data";
        return false;
    }
    const std::unique_ptr<FileStream> output = FileStream::create(outputPath);
    // A short write counts as failure, and flush has to succeed too before the file is taken as
    // written.
    if (!output || (compiled.size() > 0 && output->write(compiled.data(), compiled.size()) != compiled.size()) ||
        !output->flush()) {
        error = "can't write [" + outputPath + "]";
        return false;
    }
    return true;
}

} // namespace kv::tools
