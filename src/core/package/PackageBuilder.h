// Builds the package files of a game from a folder of loose files and its
// rules file, in exactly the layout the resource database reads. The kvpack
// tool, the tests and the benchmarks make their packages with it.
//
// For every package header of the rules (index P, in file order) one file is
// written: its name with '#' replaced by the number ("%03i") and '$' by the
// language, below the output folder. Each rule of the package
//
//     mask.source->.target >> destination
//
// takes the files of <source folder>/<destination> whose extension is the
// source extension (compared without case) and stores each under its name
// without extension in the group of the target extension and the mask. The
// files of its subfolders, one level down only, are stored as
// "<subfolder>\<name>" (a voice "keeper\hello" from voice/keeper/hello.ogg);
// a deeper folder is not packed, nor are the subfolders of the source folder
// itself when a rule names no destination. A name longer than 63 characters
// or one that two files would share fails the build. The bytes are stored as they are; converting data is not the
// builder's job. The '+' counts and the rule flags do not change what is
// packed. A patch is a second build at a higher number from a folder holding
// only the changed files: the database lets it replace the earlier files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct PackageBuildOptions {
    std::string sourceFolder;
    // The rules file; empty means <sourceFolder>/data.txt.
    std::string rulesFile;
    std::string outputFolder;
    int32_t number = 0;
    std::string language = "en";
    int32_t level = 6;
    std::string version = "kvpack 1";
    // Also copies the rules file to <outputFolder>/data.txt.
    bool copyRules = true;
};

// One file stored in a package, and the rule that chose it (indices in the
// parsed rules: the package header in file order, the rule within it).
struct PackedFile {
    int32_t package = 0;
    int32_t rule = 0;
    std::string extension; // the group's, with its dot
    std::string mask;
    std::string name;
};

struct PackageBuildReport {
    std::vector<std::string> packages; // paths of the files written
    int32_t files = 0;
    std::vector<PackedFile> packed;
};

// False, with the reason logged, when the rules do not parse, a name leaves
// its folder, a file cannot be stored or a package cannot be written.
[[nodiscard]] bool buildPackages(const PackageBuildOptions& options, PackageBuildReport& report);

} // namespace kv
