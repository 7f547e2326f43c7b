/*
 * Checks a rules file before a package build and looks through the build's report afterwards.
 * readRules gives the non-blank lines to the engine's parser together with their numbers in the
 * file, and on failure collects the parser's messages from the log. buildWarnings then holds the
 * parsed packages against the packed files of the report. The report names packages and rules by
 * index, so both must come from the same rules file. Nothing is printed here: problems and
 * warnings go back to the caller as text.
 */
#include "RulesCheck.h"

#include "core/log/Logger.h"
#include "core/resource/DataManagerInfo.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace kv::kvpack {
namespace {

// Puts a rule back into the form it has in the file, for messages. The extensions carry their own
// dot, so mask "tex" and extension ".png" give "tex.png >> textures"; the "->" part appears only
// when the target extension differs from the source.
std::string ruleText(const Rule& rule)
{
    std::string source = rule.mask + rule.sourceExtension;
    if (rule.targetExtension != rule.sourceExtension)
        source += "->" + rule.targetExtension;
    return source + " >> " + rule.destination;
}

// `package` and `rule` are positions counted from 0 in the parsed lists, not the package number or
// the line in the file.
bool packedAny(const PackageBuildReport& report, int32_t package, int32_t rule)
{
    return std::any_of(report.packed.begin(), report.packed.end(),
                       [&](const PackedFile& file) { return file.package == package && file.rule == rule; });
}

// Extension, mask and name must all match, because the game looks a store up by mask and name. A
// globals.ptxt4 packed under another mask therefore still counts as missing.
bool packedStore(const PackageBuildReport& report, const DataManagerInfo& store)
{
    return std::any_of(report.packed.begin(), report.packed.end(), [&](const PackedFile& file) {
        return file.extension == store.auxExtension && file.mask == store.packageMask && file.name == store.kindName;
    });
}

bool packedWithExtension(const PackageBuildReport& report, const std::string& name, const char* extension)
{
    return std::any_of(report.packed.begin(), report.packed.end(),
                       [&](const PackedFile& file) { return file.name == name && file.extension == extension; });
}

// A PNG packed under the texture mask with neither a JPEG nor a DDS of its
// name is taken for the alpha of a missing JPEG: the texture shows white.
void addAloneAlphaWarnings(const std::string& rulesPath, const std::vector<RulesPackage>& packages,
                           const PackageBuildReport& report, std::vector<std::string>& warnings)
{
    for (const PackedFile& file : report.packed) {
        // The build is not handed `packages`, so the indices in its report are checked against the
        // lists before they are used on them.
        if (file.extension != ".png" || file.mask != TEXTURE_MASK || file.package < 0 ||
            static_cast<size_t>(file.package) >= packages.size())
            continue;
        const std::vector<Rule>& rules = packages[static_cast<size_t>(file.package)].rules;
        if (file.rule < 0 || static_cast<size_t>(file.rule) >= rules.size())
            continue;
        if (packedWithExtension(report, file.name, ".jpg") || packedWithExtension(report, file.name, ".dds"))
            continue;
        const Rule& rule = rules[static_cast<size_t>(file.rule)];
        const std::string source = rule.destination + "/" + file.name + rule.sourceExtension;
        const std::string dds = rule.destination + "/" + file.name + ".dds";
        warnings.push_back(rulesPath + ":" + std::to_string(rule.line) + ": the rule '" + ruleText(rule) + "' packs " +
                           source + " with no " + file.name + ".jpg: a PNG alone is the alpha of a JPEG of its "
                           "name, so the texture " + file.name + " shows white through it. For the picture in "
                           "colour, convert it ('kvimage convert " + source + " " + dds + "') and pack the DDS "
                           "('" + TEXTURE_MASK + ".dds >> " + rule.destination + "'), or put " + file.name +
                           ".jpg beside it; a PNG meant as an alpha alone goes under another mask ('mask.png >> " +
                           rule.destination + "')");
    }
}

} // namespace

// `packages` is emptied first, but `problems` is only added to, so a caller who wants the reasons
// for this file alone passes an empty list.
bool readRules(const std::string& path, std::vector<RulesPackage>& packages, std::vector<std::string>& problems)
{
    packages.clear();
    if (!platform::fileExists(path)) {
        problems.push_back("no rules file at [" + path + "]: a game's data folder needs its data.txt");
        return false;
    }
    // The engine's own line splitting and trimming, one raw line at a time,
    // so each line the parser sees keeps its number in the file.
    TextLines raw;
    // This split must keep blank lines as entries of their own, since i + 1 below is taken as the
    // line number in the file.
    splitTextLines(raw, readFileToString(path), true);
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < raw.count(); ++i) {
        TextLines trimmed;
        splitTextLines(trimmed, raw.lines[static_cast<size_t>(i)], false);
        // A line with nothing left after trimming has no entry, so this test must come before
        // front() is read.
        if (trimmed.lines.empty())
            continue;
        if (trimmed.lines.front()[0] == ';') {
            problems.push_back(path + ":" + std::to_string(i + 1) +
                               ": ';' starts no comment in a rules file; comments start with '#' (the game reads "
                               "this file too)");
            return false;
        }
        lines.push_back(trimmed.lines.front());
        numbers.push_back(i + 1);
    }
    Logger& log = logger();
    // The log may already hold records, so its length is noted before parsing and just the
    // parser's own messages are copied on failure.
    const int32_t first = log.recordCount();
    if (parseResourceRules(lines, packages, numbers))
        return true;
    // The path and colon are put straight before the text, which has to begin with the line number
    // to give the "<path>:<line>:" form.
    for (int32_t i = first; i < log.recordCount(); ++i)
        problems.push_back(path + ":" + log.record(i).text);
    return false;
}

std::vector<std::string> buildWarnings(const std::string& rulesPath, const std::string& sourceFolder,
                                       const std::vector<RulesPackage>& packages, const PackageBuildReport& report)
{
    std::vector<std::string> warnings;
    // The loop ends at the first package without rules instead of skipping it, so the rules of
    // packages after it are not looked at.
    for (size_t package = 0; package < packages.size() && !packages[package].rules.empty(); ++package) {
        const std::vector<Rule>& rules = packages[package].rules;
        for (size_t rule = 0; rule < rules.size(); ++rule) {
            if (packedAny(report, static_cast<int32_t>(package), static_cast<int32_t>(rule)))
                continue;
            const Rule& unused = rules[rule];
            warnings.push_back(rulesPath + ":" + std::to_string(unused.line) + ": the rule '" + ruleText(unused) +
                               "' packed no file: no *" + unused.sourceExtension + " in " + sourceFolder + "/" +
                               unused.destination);
        }
    }
    addAloneAlphaWarnings(rulesPath, packages, report, warnings);
    // Both stores are needed to start the game, so each missing one gets its own warning, with a
    // rule that would pack it.
    for (const DataManagerKind kind : {DATA_GLOBALS, DATA_LOCALES}) {
        const DataManagerInfo& store = dataManagerInfo(kind);
        if (packedStore(report, store))
            continue;
        const std::string file = std::string(store.kindName) + store.auxExtension;
        warnings.push_back("no " + file + " was packed under the mask '" + store.packageMask + "' (a rule such as '" +
                           store.packageMask + store.auxExtension + " >> <folder>' with " + file +
                           " in that folder): the game does not start without it");
    }
    return warnings;
}

} // namespace kv::kvpack
