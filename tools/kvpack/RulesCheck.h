// kvpack's look at a game's rules file before and after a build, so that a
// mistake is named where the person made it: by the file's own line numbers
// (from 1), and with the rules that packed nothing or the files the engine
// cannot start without.
//
// The rules are parsed by the engine's own parser; kvpack only reads the file
// itself to know each line's number.
#pragma once

#include "core/package/PackageBuilder.h"
#include "core/package/ResourceRules.h"

#include <string>
#include <vector>

namespace kv::kvpack {

// Reads and parses the rules file at `path`. False with the reasons in
// `problems`, each naming "<path>:<line>:" (the parser's messages are also
// in the log). A ';' at the start of a line
// is refused: the rules have '#' comments only, and the game reads the same
// file when it starts.
bool readRules(const std::string& path, std::vector<RulesPackage>& packages, std::vector<std::string>& problems);

// The mask of the rules that pack textures ('tex.dds >> textures').
inline constexpr const char* TEXTURE_MASK = "tex";

// The warnings after a base build (package number 0): each rule of the
// packages built that packed no file, each PNG packed under the texture
// mask with no JPEG or DDS of its name (the texture would show white with
// it as alpha), and each variable store the engine loads at start
// (globals.ptxt4 under the mask var, locale.ptxt4 under loc) that was not
// packed.
std::vector<std::string> buildWarnings(const std::string& rulesPath, const std::string& sourceFolder,
                                       const std::vector<RulesPackage>& packages, const PackageBuildReport& report);

} // namespace kv::kvpack
