/*
 * Turns a rules file and a folder of loose files into package files. buildPackages checks the
 * options, loads the rules and hands the packages to buildOne in file order; buildOne opens a
 * replacement for the target file and lets addRuleFiles feed one PackageWriter, rule by rule. What
 * was stored collects in the shared PackageBuildReport along the way. Package names and
 * destinations pass through expandName and a containment check before they are joined to a folder.
 * The first failure ends the build, and packages committed before it stay in place.
 */
#include "core/package/PackageBuilder.h"

#include "core/file/ContainedPath.h"
#include "core/file/FilePath.h"
#include "core/file/FileReplacement.h"
#include "core/log/Logger.h"
#include "core/package/PackageFileEntry.h"
#include "core/package/PackageLoader.h"
#include "core/package/PackageWriter.h"
#include "core/package/ResourceRules.h"
#include "core/stream/FileStream.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace kv {
namespace {

// Works on the byte range A to Z and not on the C locale, so bytes outside it, such as those of
// UTF-8 letters, pass through unchanged.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Builds the result in one pass, so a '#' or '$' inside the inserted language is not expanded
// again. With number 7 and language "en", "x#_$" becomes "x007_en".
std::string expandName(const std::string& text, int32_t number, const std::string& language)
{
    char numberText[8] = {};
    std::snprintf(numberText, sizeof(numberText), "%03i", number);
    std::string result;
    for (const char c : text) {
        if (c == '#')
            result += numberText;
        else if (c == '$')
            result += language;
        else
            result += c;
    }
    return result;
}

std::string below(const std::string& folder, const std::string& relative)
{
    FilePath path(folder);
    path.append(FilePath(relative));
    return path.join();
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    const auto file = FileStream::openRead(path);
    if (!file)
        return false;
    const int32_t size = file->size();
    bytes.assign(static_cast<size_t>(std::max(size, 0)), '\0');
    // A short read counts as a failure, while an empty file succeeds without a read.
    return size <= 0 || file->read(bytes.data(), size) == size;
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::string bytes;
    if (!readWholeFile(from, bytes))
        return false;
    // A folder that cannot be made shows as the replacement failing below.
    (void)createPathDirectories(to);
    return replaceFile(to, [&bytes](DataStream& out) {
        return out.write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
    });
}

// The files of one folder a rule packs, each with the name it is stored
// under: "<stem>" for the folder's own files, "<subfolder>\<stem>" for
// those one level down (the backslash the game writes its resource paths
// with, as in a voice "keeper\hello").
struct RuleSourceFile {
    std::string path;
    std::string name;
};

// Compares from the last dot on, so `wanted` must be lower case and include its dot. "Hello.OGG"
// matches ".ogg" with `dot` at 5, which the caller uses to cut the stem. A name whose last dot
// comes first, such as ".ogg", is refused because its stem would be empty.
bool hasExtension(const std::string& fileName, const std::string& wanted, size_t& dot)
{
    dot = fileName.rfind('.');
    return dot != std::string::npos && dot != 0 && lowerAscii(fileName.substr(dot)) == wanted;
}

void collectFolderFiles(const std::string& folder, const std::string& prefix, const std::string& wanted,
                        std::vector<RuleSourceFile>& files)
{
    for (const platform::DirectoryEntry& entry : platform::listDirectoryEntries(folder)) {
        size_t dot = 0;
        if (entry.isDirectory || !hasExtension(entry.name, wanted, dot))
            continue;
        files.push_back({below(folder, entry.name), prefix + entry.name.substr(0, dot)});
    }
}

// The files a rule selects, in the order they are packed: the folder's own,
// then each subfolder's, subfolders by name. Only one level is looked at:
// a deeper folder is not packed.
std::vector<RuleSourceFile> ruleSourceFiles(const std::string& folder, const std::string& wanted, bool withSubfolders)
{
    std::vector<RuleSourceFile> files;
    collectFolderFiles(folder, {}, wanted, files);
    if (!withSubfolders)
        return files;
    // The folder is listed a second time so that its own files all come before those of the
    // subfolders. The prefix keeps equal stems in different subfolders apart.
    for (const platform::DirectoryEntry& entry : platform::listDirectoryEntries(folder)) {
        if (entry.isDirectory)
            collectFolderFiles(below(folder, entry.name), entry.name + "\\", wanted, files);
    }
    return files;
}

// Adds the files one rule selects.
bool addRuleFiles(PackageWriter& writer, const Rule& rule, const PackageBuildOptions& options, PackedFile where,
                  PackageBuildReport& report)
{
    const std::string destination = expandName(rule.destination, options.number, options.language);
    // The check follows the expansion, because the inserted language is part of the path that has
    // to stay inside the source folder.
    if (!destination.empty() && !checkContainedPath(destination))
        return false;
    const std::string folder = destination.empty() ? options.sourceFolder : below(options.sourceFolder, destination);
    // The source folder's own subfolders are the other rules' folders: a
    // rule without a folder packs its files alone.
    const std::vector<RuleSourceFile> files =
        ruleSourceFiles(folder, lowerAscii(rule.sourceExtension), !destination.empty());
    // Stored name to source path, for this rule alone. Names can meet because the extension is
    // dropped and compared without case: on a case-sensitive file system "a.ogg" and "a.OGG" both
    // become "a".
    std::map<std::string, std::string> taken;
    for (const RuleSourceFile& source : files) {
        // The subfolder prefix counts towards the limit, so "keeper\hello" uses 12 of the 63
        // characters. readPackageFileEntry refuses longer names, so a package holding one could
        // not be read back.
        if (source.name.size() > PackageFileEntry::MAX_NAME)
            return logger().error("Can't pack [%s]: its name [%s] is longer than %i characters", source.path.c_str(),
                                  source.name.c_str(), static_cast<int>(PackageFileEntry::MAX_NAME));
        const auto [at, added] = taken.emplace(source.name, source.path);
        if (!added)
            return logger().error("Can't pack [%s]: its name [%s] is already that of [%s]", source.path.c_str(),
                                  source.name.c_str(), at->second.c_str());
        std::string bytes;
        if (!readWholeFile(source.path, bytes) || bytes.size() > static_cast<size_t>(INT32_MAX))
            return logger().error("Can't read [%s]", source.path.c_str());
        PackageWriterFile file;
        file.extension = rule.targetExtension;
        file.mask = rule.mask;
        file.source = rule.sourceExtension;
        file.name = source.name;
        // A negative time is raised to 0; cast to unsigned as it is, it would become a huge value
        // and compare as later than real ones.
        file.time = static_cast<uint64_t>(std::max<int64_t>(platform::lastWriteTimeNs(source.path), 0));
        if (!writer.addFile(file, bytes.data(), static_cast<int32_t>(bytes.size())))
            return false;
        where.extension = file.extension;
        where.mask = file.mask;
        where.name = file.name;
        // `where` is this call's own copy: the package and rule indices set by buildOne stay, and
        // the three strings are overwritten for the next file.
        report.packed.push_back(where);
    }
    return true;
}

bool buildOne(const RulesPackage& package, int32_t index, const PackageBuildOptions& options,
              PackageBuildReport& report)
{
    const std::string name = expandName(package.name, options.number, options.language);
    if (!checkContainedPath(name))
        return false;
    const std::string target = below(options.outputFolder, name);
    // A folder that cannot be made shows as the replacement failing below.
    (void)createPathDirectories(target);
    // The old package stays until the new one is complete and in place.
    const auto replacement = FileReplacement::create(target);
    if (!replacement)
        return logger().error("Can't create package [%s]", (target + FileReplacement::TEMPORARY_SUFFIX).c_str());
    // The index and number are cut to one byte here, which relies on the limits buildPackages
    // checked. The writer is declared after the replacement whose stream it uses, so it is
    // destroyed first.
    PackageWriter writer(replacement->stream(), static_cast<uint8_t>(index), static_cast<uint8_t>(options.number),
                         options.level);
    // `packed` runs on across packages, so this package's count is the growth: from 10 to 14
    // entries adds 4 to `files`.
    const size_t packedBefore = report.packed.size();
    bool added = true;
    // Once a rule fails, the && skips addRuleFiles for the remaining rules.
    for (size_t rule = 0; rule < package.rules.size(); ++rule)
        added = added && addRuleFiles(writer, package.rules[rule], options,
                                      PackedFile{index, static_cast<int32_t>(rule), {}, {}, {}}, report);
    writer.addVersion(options.version);
    report.files += static_cast<int32_t>(report.packed.size() - packedBefore);
    // The order matters: finish must complete the package before commit puts it in place, and a
    // failed step keeps commit from being reached. On failure the report still holds the files
    // recorded so far, but not the package's path.
    if (!added || !writer.finish() || !replacement->commit())
        return logger().error("Can't write package [%s]", target.c_str());
    report.packages.push_back(target);
    return true;
}

} // namespace

bool buildPackages(const PackageBuildOptions& options, PackageBuildReport& report)
{
    // Clears what an earlier build left, so a report can be reused.
    report = {};
    if (options.number < 0 || options.number > MAX_PACKAGE_NUMBER)
        return logger().error("Package number %i is outside 0..%i", options.number, MAX_PACKAGE_NUMBER);
    // The language replaces '$' in package names and destinations, where a separator would add a
    // folder level.
    if (!isContainedPath(options.language) || options.language.find_first_of("/\\") != std::string::npos)
        return logger().error("Language [%s] is not a plain name", options.language.c_str());
    const std::string rulesFile =
        options.rulesFile.empty() ? below(options.sourceFolder, "data.txt") : options.rulesFile;
    std::vector<RulesPackage> rules;
    if (!loadResourceRules(rulesFile, rules))
        return false;
    // Package indices start at 0, so one more package than the highest index fits.
    if (rules.size() > static_cast<size_t>(MAX_PACKAGE_NUMBER) + 1)
        return logger().error("The rules name %zu packages; at most %i fit", rules.size(), MAX_PACKAGE_NUMBER + 1);

    // The index is the header's position in the rules and also counts packages that are skipped,
    // so a package keeps the same index at every number.
    for (size_t index = 0; index < rules.size(); ++index) {
        const RulesPackage& package = rules[index];
        if (package.rules.empty()) {
            // The database stops probing a number at a package without
            // rules, so nothing after it could ever be read.
            logger().warning("Package [%s] has no rules; the packages after it are not built", package.name.c_str());
            break;
        }
        // Without a '#' the name expands to the same file at every number, so building it above 0
        // would replace the file made at number 0.
        if (!package.hasHash && options.number > 0)
            continue;
        if (!buildOne(package, static_cast<int32_t>(index), options, report))
            return false;
    }
    if (options.copyRules) {
        const std::string copy = below(options.outputFolder, "data.txt");
        // The paths are compared as text, so another spelling of the same file is still copied
        // onto itself. That keeps its content, since copyFile reads all the bytes before it
        // replaces anything.
        if (copy != rulesFile && !copyFile(rulesFile, copy))
            return logger().error("Can't copy the rules to [%s]", copy.c_str());
    }
    return true;
}

} // namespace kv
