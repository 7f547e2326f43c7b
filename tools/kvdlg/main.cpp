// kvdlg: compiles a dialog package (.dlg) from its text form, and dumps a
// .dlg file as XML.
#include "common/ToolCommandLine.h"
#include "core/log/Logger.h"
#include "core/util/TextLines.h"
#include "kvdlg/DialogFiles.h"
#include "kvdlg/DialogSource.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "Usage: kvdlg build <source.txt> <output.dlg>\n"
    "       kvdlg xml <file.dlg> <output.xml>\n"
    "\n"
    "build compiles a dialog package from one statement a line (a line whose\n"
    "first word begins with # is a comment):\n"
    "  label NAME                          starts a label\n"
    "  phrase ID DELAY                     starts a phrase (negative DELAY:\n"
    "                                      it waits to be skipped or stopped;\n"
    "                                      a last phrase #end is the end program)\n"
    "  command DELAY KIND OBJECT [TEXT]    a command of the phrase's program\n"
    "  skip DELAY KIND OBJECT [TEXT]       a command of its skip program\n"
    "KIND: camera, voice, anim, face, teleport, hide, show, script, look,\n"
    "sound, play, stop, reset. OBJECT: an alias or object name, - for none.\n"
    "TEXT: the rest of the line. Labels are lower-cased and sorted.\n"
    "xml writes the engine's XML dump of a .dlg file.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the input is wrong or a file could not be read or\n"
    "written, 2 wrong usage.\n";

// One error string links the steps: the package is written only if parsing left it empty, and a
// failed write fills it. That is why the result of writeDialogFile can be ignored. The message
// begins with the source path even when the output was at fault.
int build(const std::string& sourcePath, const std::string& outputPath)
{
    kv::TextFileLines source;
    if (!source.load(sourcePath, true)) {
        std::fprintf(stderr, "kvdlg: can't read [%s]\n", sourcePath.c_str());
        return 1;
    }
    kv::KvDialogData data;
    std::string error = kv::tools::dialogFromSource(source.text(), data);
    if (error.empty())
        kv::tools::writeDialogFile(data, outputPath, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kvdlg: %s: %s\n", sourcePath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// The output is opened only after the dialog has been read, so an unreadable or refused file
// leaves an earlier dump in place.
int xml(const std::string& dialogPath, const std::string& outputPath)
{
    kv::KvDialogData data;
    std::string error;
    if (!kv::tools::readDialogFile(dialogPath, data, error)) {
        std::fprintf(stderr, "kvdlg: %s\n", error.c_str());
        return 1;
    }
    // Binary mode matters because the dump already has CR LF line ends, which text mode on Windows
    // would turn into CR CR LF.
    std::ofstream output(outputPath, std::ios::binary);
    output << kv::tools::dialogXml(data);
    // Flushing here brings out a late failure such as a full disk while it can still be reported;
    // the destructor would swallow it. A failed open ends up here as well.
    if (!output.flush()) {
        std::fprintf(stderr, "kvdlg: can't write [%s]\n", outputPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Drops the program's name, so the command is at index 0 and its two files at 1 and 2.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Comes before the argument count is checked, so a request for help is not refused as wrong
    // usage.
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    // A named object, so that it lasts until main returns and is in place while either command
    // runs the engine's reader or writer.
    kv::ScopedLogger log;
    if (arguments.size() == 3 && arguments[0] == "build")
        return build(arguments[1], arguments[2]);
    if (arguments.size() == 3 && arguments[0] == "xml")
        return xml(arguments[1], arguments[2]);
    // Reached for an unknown command as well as for a wrong number of files.
    return kv::tools::refuseUsage("kvdlg", "expected build or xml with two files", USAGE);
}
