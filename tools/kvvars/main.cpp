// kvvars: makes the variable files of a game from their text form, and shows
// variable files as text. See --help.
#include "VariableSource.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/util/TextLines.h"
#include "core/variables/ScriptVariableTemplate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the text form of a variable tree into its binary form and back, one command per run.
// Building reads the source into a string, parses it into a ScriptVariable tree, serializes that
// into a MemoryStream and only then creates the output file. Printing goes the other way, from
// bytes in memory through a tree to text on stdout. The command functions report their own errors
// on stderr and return one of these codes, which main hands back as the exit status after it has
// copied the logged engine errors to stderr.
enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_BAD_DATA = 1,
    EXIT_USAGE = 2,
    EXIT_IO = 3,
};

// A raw string, so the backslashes in the escape list print as they stand. A closing parenthesis
// followed directly by a double quote would end it early.
const char* const HELP = R"(Usage:
  kvvars build SOURCE OUTPUT.ptxt4
      Compiles a variable source into a single-file store (the root record,
      named "root"), such as globals.ptxt4 or locale.ptxt4.
  kvvars build --attach PATH SOURCE OUTPUT.txt4
      Compiles a variable source into a per-resource file whose tree is
      attached at the dotted PATH below the store's root.
  kvvars print FILE
      Prints a .ptxt4 or .txt4 file in the source form.
  kvvars --help
      Shows this text.

Source form: one cell per line, "name type [value]", nested by indentation
of two spaces per level. Types: empty, boolean (true/false), string and
wstring (quoted, escapes \\ \" \n \r \t \xHH \uHHHH), number, invalid, array,
2d-array. '#' starts a comment. The file is UTF-8; names and string values
must be representable in the Windows-1251 code page.

Exit codes: 0 done, 1 invalid source or variable file, 2 wrong usage,
3 a file could not be read or written.
)";

// Returns the exit code so that a caller can report and leave in one statement.
int usage(const char* message)
{
    std::fprintf(stderr, "kvvars: %s (see kvvars --help)\n", message);
    return EXIT_USAGE;
}

bool endsWith(const std::string& text, const char* suffix)
{
    // The size is tested first because text.size() - n would wrap around for a text shorter than
    // the suffix.
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The last segment of a dotted path.
std::string lastSegment(const std::string& path)
{
    // For example, "levels.one.door" gives "door", and a path without a dot is its own last
    // segment.
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

// The whole file; false (reported) when it cannot be read.
bool readWholeFile(const std::string& path, std::string& text)
{
    const auto file = kv::openFileStream(path);
    if (!file || kv::readStreamText(*file, text) != static_cast<int32_t>(text.size())) {
        std::fprintf(stderr, "kvvars: can't read %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, kv::MemoryStream& bytes)
{
    const auto file = kv::FileStream::create(path);
    if (!file)
        return false;
    // With no bytes the write is skipped, but the file is still created and flushed.
    const int32_t size = bytes.size();
    return (size == 0 || file->write(bytes.data(), size) == size) && file->flush();
}

int build(const std::vector<std::string>& args)
{
    std::string attach;
    // Index of the source path in args: 0 normally, 2 after "--attach PATH". Exactly two arguments
    // must follow from there, so the attached form needs four in all.
    size_t next = 0;
    bool attached = false;
    if (!args.empty() && args[0] == "--attach") {
        if (args.size() < 2)
            return usage("--attach needs a path");
        attach = args[1];
        attached = true;
        next = 2;
    }
    if (args.size() != next + 2)
        return usage("build needs a source and an output file");
    const std::string& sourcePath = args[next];
    const std::string& outputPath = args[next + 1];
    // print refuses a stored path longer than the same limit, so a longer one must not get into a
    // file.
    if (attached && attach.size() > kv::ScriptVariable::MAX_PATH) {
        std::fprintf(stderr, "kvvars: the attach path is longer than 1,023 bytes\n");
        return EXIT_BAD_DATA;
    }

    std::string text;
    if (!readWholeFile(sourcePath, text))
        return EXIT_IO;

    // The tree's top cell carries the name under which it hangs: attaching at "levels.one" names
    // it "one", and the full path goes to writeResource separately.
    kv::ScriptVariable root(attached ? lastSegment(attach) : std::string("root"), kv::VARIABLE_ARRAY);
    kv::VariableSourceError error;
    if (!kv::parseVariableSource(text, root, error)) {
        std::fprintf(stderr, "%s:%i: %s\n", sourcePath.c_str(), error.line, error.message.c_str());
        return EXIT_BAD_DATA;
    }

    kv::MemoryStream bytes;
    const int32_t written =
        attached ? kv::ScriptVariableTemplate::writeResource(bytes, attach, root) : root.write(bytes);
    // The tests run in this order so that a failed serialization never creates or replaces the
    // output file.
    if (written < 0 || !writeFile(outputPath, bytes)) {
        std::fprintf(stderr, "kvvars: can't write %s\n", outputPath.c_str());
        return EXIT_IO;
    }
    return EXIT_OK;
}

int print(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return usage("print needs one file");
    const std::string& path = args[0];
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return EXIT_IO;
    kv::MemoryStream stream;
    if (stream.write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) {
        std::fprintf(stderr, "kvvars: no memory for [%s]\n", path.c_str());
        return EXIT_IO;
    }
    // The write left the position behind the last byte; reading has to start at the first.
    stream.setPosition(0);

    std::string out;
    kv::ScriptVariable root;
    // Only the attached form starts with a path. A name ending in ".ptxt4" doesn't match, as its
    // last five characters are "ptxt4", so such a file is read as a bare tree.
    if (endsWith(path, ".txt4")) {
        uint16_t length = 0;
        std::string attach;
        // The path is stored as a two-byte length and then that many bytes without a terminator.
        // The length is checked before the string is sized from it.
        bool good = stream.read(&length, 2) == 2 && length <= kv::ScriptVariable::MAX_PATH;
        if (good) {
            attach.resize(length);
            good = length == 0 || stream.read(attach.data(), length) == length;
        }
        if (!good) {
            std::fprintf(stderr, "kvvars: %s is not a variable file\n", path.c_str());
            return EXIT_BAD_DATA;
        }
        // Written as a comment line, so the printed text still parses as a source; the attach path
        // itself has to be given to build again.
        out = "# attached at " + attach + "\n";
    }
    // The tree must end exactly at the end of the file; leftover bytes are refused like a tree
    // that can't be read.
    if (root.read(stream) < 0 || stream.tell() != stream.size()) {
        std::fprintf(stderr, "kvvars: %s is not a variable file\n", path.c_str());
        return EXIT_BAD_DATA;
    }
    out += kv::printVariableSource(root);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? EXIT_OK : EXIT_IO;
}

} // namespace

int main(int argc, char** argv)
{
    // Engine messages about bad files go to stderr, not to a log file.
    kv::ScopedLogger log;
    std::vector<std::string> args(argv + 1, argv + argc);
    int result = EXIT_USAGE;
    if (args.empty())
        result = usage("no command given");
    else if (args[0] == "--help" || args[0] == "-h")
        result = (std::fputs(HELP, stdout) >= 0) ? EXIT_OK : EXIT_IO;
    else if (args[0] == "build")
        result = build({args.begin() + 1, args.end()});
    else if (args[0] == "print")
        result = print({args.begin() + 1, args.end()});
    else
        result = usage(("unknown command " + args[0]).c_str());

    // Runs after every command, failed or not. Only records with text whose kind is at or below
    // LOG_ERROR are shown, and they don't change the exit code.
    for (int32_t i = 0; i < log->recordCount(); ++i) {
        const kv::LogRecord record = log->record(i);
        if (record.kind <= kv::LOG_ERROR && record.hasText)
            std::fprintf(stderr, "kvvars: %s\n", record.text.c_str());
    }
    return result;
}
