// kvanim: writes an animation (.ani4, with its .events text beside it) or a
// tracker map (.amap) or an animation rules map (.adb) from a text
// description.
#include "common/TextFileTool.h"
#include "core/stream/MemoryStream.h"
#include "kvanim/AnimFileWriter.h"
#include "kvanim/AnimRulesSource.h"
#include "kvanim/AnimSource.h"
#include "kvanim/MorphTrackWriter.h"

#include <fstream>
#include <string>

namespace {

constexpr const char* USAGE =
    "Usage: kvanim <input.txt> <output.ani4>\n"
    "       kvanim <input.txt> <output.amap>\n"
    "       kvanim <input.txt> <output.adb>\n"
    "       kvanim <input.trk.txt> <output.lip>\n"
    "\n"
    "Writes a bone animation, or a tracker map when the output ends in .amap,\n"
    "from a description of one item a line (# starts a comment):\n"
    "  frames <count>              the frame count (25 frames a second)\n"
    "  loop                        the animation loops\n"
    "  bone <name>                 a track; the key lines below are its keys\n"
    "  move <frame> <x y z>        a translation key\n"
    "  turn <frame> <ax ay az> <degrees>  a rotation key (a turn about an axis)\n"
    "  scale <frame> <x y z>       a scale key\n"
    "  event <from> <to> <text>    an event stored in the .ani4 file\n"
    "  note <from> <to> <text>     a line of the .events text written beside\n"
    "                              the output (<output>.events)\n"
    "Keys of one kind start at their first line's frame and go a frame a line.\n"
    "A tracker map holds lines\n"
    "  entry <w0> <w1> <w2> <w3> <w4> <bone name>\n"
    "with the weights of mask indices 0 to 3 and the tracking weight.\n"
    "An animation rules map (.adb) holds a 'name' line, then 'rule <kind>'\n"
    "lines, each followed by the values it allows ('<kind> <value>...' or '*'),\n"
    "an optional 'sequence idle end' and its 'item <animation> [length s]\n"
    "[blend s] [start s] [play n] [seconds] [speed x] [weight w] [loop]\n"
    "[random] [reverse] [teleport]' lines.\n"
    "Tracks and entries are written sorted by name.\n"
    "A lip-sync track (.lip) is read from a .trk text: [Common] with\n"
    "SamplesPerSecNumerator and SamplesPerSecDenominator, [Channels] with a\n"
    "column name a line (A Z U TH E MBP VF SH feed the mouth shapes), and\n"
    "[Data] with a TAB-separated row of values a frame.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the input is wrong or a file could not be read or\n"
    "written, 2 wrong usage.\n";

// The size test comes first because the subtraction would wrap for a text shorter than the ending.
// Case counts, so "x.ADB" does not end with ".adb".
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Opening the file empties one that already exists, so callers must have all the bytes ready
// before they call this. Binary mode keeps line feed bytes from being widened on Windows.
bool writeFile(const std::string& path, kv::MemoryStream& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test reports both.
    return static_cast<bool>(file);
}

// The ending of the output path alone picks the format; the input path serves only for messages.
// Returns an empty string when done. Problems in the source are reported under the input path,
// problems in writing name the output path. Each format is built in memory first, so a bad
// description leaves an existing output file as it was.
std::string convert(const std::string& text, const std::string& inputPath, const std::string& outputPath)
{
    kv::MemoryStream out;
    if (endsWith(outputPath, ".adb")) {
        const kv::AnimRulesSourceResult source = kv::parseAnimRulesSource(text);
        if (!source.error.empty())
            return inputPath + ": " + source.error;
        // The order matters: writeFile runs only once the format's writer has succeeded, so
        // refused rules never empty the output file. Both failures give the same message.
        if (kv::writeAnimRulesFile(out, source.rules) < 0 || !writeFile(outputPath, out))
            return "can't write [" + outputPath + "]";
        return {};
    }
    if (endsWith(outputPath, ".lip")) {
        // Parsing and writing to memory happen in one call here, so a failure of either is
        // reported under the input path.
        const std::string error = kv::lipFromTrackText(text, out);
        if (!error.empty())
            return inputPath + ": " + error;
        return writeFile(outputPath, out) ? std::string() : "can't write [" + outputPath + "]";
    }
    if (endsWith(outputPath, ".amap")) {
        const kv::AnimMapSourceResult source = kv::parseAnimMapSource(text);
        if (!source.error.empty())
            return inputPath + ": " + source.error;
        if (kv::writeAnimMapFile(out, source.map) < 0 || !writeFile(outputPath, out))
            return "can't write [" + outputPath + "]";
        return {};
    }
    // Reached by each ending not handled above, not just .ani4, so a mistyped ending produces an
    // animation or a parse error rather than a complaint about the name.
    const kv::AnimSourceResult source = kv::parseAnimSource(text);
    if (!source.error.empty())
        return inputPath + ": " + source.error;
    if (kv::writeAnimFile(out, source.animation) < 0 || !writeFile(outputPath, out))
        return "can't write [" + outputPath + "]";
    // The animation file is already on disk by now, so a failure below still leaves it there.
    // Without notes no events file is opened.
    if (!source.events.empty()) {
        // Drops the five characters of ".ani4": "walk.ani4" gives "walk.events", while "walk.bin"
        // keeps its ending and gives "walk.bin.events".
        const std::string eventsPath =
            (endsWith(outputPath, ".ani4") ? outputPath.substr(0, outputPath.size() - 5) : outputPath) + ".events";
        std::ofstream events(eventsPath, std::ios::binary);
        events << source.events;
        if (!events)
            return "can't write [" + eventsPath + "]";
    }
    return {};
}

} // namespace

// convert is handed over as a callback that only returns a message; turning it into printed output
// and an exit status is the runner's work.
int main(int argc, char** argv) { return kv::tools::runTextFileTool("kvanim", USAGE, argc, argv, convert); }
