/*
 * Builds the shader package from templates: each package key names a template, which is assembled
 * with that key's defines and, when the result exceeds its profile, again with features switched
 * off one by one. Templates are read and matched to keys first, then programs come either from a
 * cache file per template or from a pool of worker threads. All of them meet in one vector of
 * programs indexed like the key list, which the later steps read. Errors found by the workers are
 * kept in their programs and logged after the threads have joined. With a single key requested,
 * the cache and the package are bypassed and the bare bytecode is written.
 */
#include "kvshader/ShaderTemplateBuilder.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/util/TextLines.h"
#include "platform/env/Environment.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderPackageKeys.h"
#include "kvshader/ShaderProfileLimits.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace kv {

namespace {

// Part of every cache stamp, with the bytes of the running program: a
// change to how programs are built or counted makes every cached template
// stale.
constexpr std::string_view TOOL_STAMP = "kvshader templates 1";
constexpr std::string_view TEMPLATE_EXTENSION = ".asm";
// Included texts nest at most this deep, so a file that includes itself fails.
constexpr int32_t INCLUDE_DEPTH_LIMIT = 4;
constexpr std::string_view CACHE_EXTENSION = ".cache";
constexpr const char* CACHE_STAMP_ENTRY = "#stamp";
constexpr const char* CACHE_REPORT_ENTRY = "#report";
constexpr int32_t MISSING_KEYS_LISTED = 10;

// One .asm file of the templates folder. A file that no key names, such as one holding only shared
// text for includes, also becomes an entry, but its members stay empty and it builds nothing.
struct Template {
    std::string name; // without the extension
    std::string source;
    std::vector<std::string> keys; // the //@keys line; empty: every key naming it
    std::vector<std::string> features;
    std::vector<int32_t> members; // indices of the keys it builds
    // Computed by templateStamp once members is filled; it stays 0 when a single key is built, as
    // the cache is not used then.
    uint64_t stamp = 0;
    bool cached = false;
};

// Result for one key, filled either by readCache or by assembleKey. Unless done is set, bytes must
// not be used, and error holds the message to log.
struct Program {
    std::vector<uint8_t> bytes;
    std::string reportLine; // empty when no feature was lost
    std::string error;
    bool done = false;
};

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    std::istringstream stream {std::string(text)};
    std::string word;
    while (stream >> word) {
        result.push_back(word);
    }
    return result;
}

// Whether the line is an `#include` line, and the quoted name it gives (empty
// when it gives none).
bool isInclude(std::string_view line, std::string_view& name)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    if (!line.starts_with("#include")) {
        return false;
    }
    // A line without a complete pair of quotes, such as `#include <common>`, still counts as an
    // include but yields an empty name, which expandIncludes refuses.
    const size_t open = line.find('"');
    const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    name = close == std::string_view::npos ? std::string_view() : line.substr(open + 1, close - open - 1);
    return true;
}

// Replaces each `#include "name"` line by the text of that file of the
// templates folder, so that effects that differ only in a definition share
// one body. Only plain file names of the folder are taken; a missing one,
// or nesting beyond the limit, fails (logged).
bool expandIncludes(const std::string& folder, const std::string& file, std::string& source, int32_t depth = 0)
{
    std::string expanded;
    expanded.reserve(source.size());
    std::string_view text = source;
    // The views taken here point into source, so it must stay unchanged until the whole text has
    // been expanded; it is replaced only at the end, and a failure leaves it as it was.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string_view name;
        if (!isInclude(line, name)) {
            // A newline is added even after a last line that had none, so text that follows an
            // include starts on its own line.
            expanded.append(line).push_back('\n');
            continue;
        }
        const bool plainName = !name.empty() && name != "." && name != ".."
            && name.find_first_of("/\\") == std::string_view::npos;
        const std::string path = folder + "/" + std::string(name);
        // The template itself is at depth 0, so a chain of four includes works and an include
        // inside the fourth file fails.
        if (!plainName || depth >= INCLUDE_DEPTH_LIMIT || !platform::fileExists(path)) {
            return logger().error("Shader template [%s]: can't include [%.*s]", file.c_str(),
                static_cast<int>(line.size()), line.data());
        }
        std::string included = readFileToString(path);
        if (!expandIncludes(folder, std::string(name), included, depth + 1)) {
            return false;
        }
        expanded += included;
        if (!included.empty() && included.back() != '\n') {
            expanded.push_back('\n');
        }
    }
    source = std::move(expanded);
    return true;
}

// Collects the //@keys and //@features words. The whole text is scanned, not just its top, and
// repeated lines add to the lists. As it runs after the includes are expanded, such lines in an
// included file count as well. The order of the features matters: assembleKey drops the first one
// first.
void readHeader(Template& entry)
{
    std::string_view text = entry.source;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.starts_with("//@keys")) {
            for (std::string& key : words(line.substr(7))) {
                entry.keys.push_back(std::move(key));
            }
        } else if (line.starts_with("//@features")) {
            for (std::string& feature : words(line.substr(11))) {
                entry.features.push_back(std::move(feature));
            }
        }
    }
}

// 64-bit FNV-1a hash over a sequence of texts. Because add closes each text with a separator, "ab"
// then "c" feeds different bytes from "a" then "bc".
class Fnv {
public:
    void add(std::string_view text)
    {
        for (const char c : text) {
            // Without the cast to an unsigned byte, a negative char would be sign-extended and
            // change the upper bits of the hash too.
            hash_ = (hash_ ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
        }
        hash_ = (hash_ ^ 0xFF) * 0x100000001B3ull; // a separator no text holds
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Hashes what decides a template's programs: the tool, the source and the keys built with their
// defines. The source must already have its includes expanded, so that editing a shared file makes
// the templates that include it stale. Adding or removing a key of the template changes the stamp
// as well.
uint64_t templateStamp(const Template& entry, const std::vector<ShaderPackageKey>& keys, uint64_t tool)
{
    Fnv fnv;
    fnv.add(TOOL_STAMP);
    fnv.add(std::string_view(reinterpret_cast<const char*>(&tool), sizeof(tool)));
    fnv.add(entry.source);
    for (const int32_t index : entry.members) {
        const ShaderPackageKey& key = keys[static_cast<size_t>(index)];
        fnv.add(key.key);
        for (const ShaderDefine& define : key.defines) {
            fnv.add(define.name);
            // The "\x01" stand for "no value" keeps a define without one apart from a define whose
            // value is empty.
            fnv.add(define.hasValue ? define.value : std::string_view("\x01"));
        }
    }
    return fnv.value();
}

// The constant table's count of constants; -1 without a table.
int32_t declaredConstants(const std::vector<uint8_t>& bytes)
{
    const platform::GfxShaderBytecode program(bytes);
    std::span<const uint8_t> payload;
    // The number of constants is a 32-bit field at byte 12 of the table, hence the minimum of 16
    // bytes. It is copied out with memcpy because the payload need not be aligned for a direct
    // read.
    if (program.findComment(platform::GfxShaderBytecode::fourCC('C', 'T', 'A', 'B'), &payload)
            != platform::GfxShaderBytecode::Comment::FOUND
        || payload.size() < 16) {
        return -1;
    }
    uint32_t count = 0;
    std::memcpy(&count, payload.data() + 12, sizeof(count));
    return static_cast<int32_t>(count);
}

// Assembles one key, dropping features from the least visible on while the
// program is over its profile's limits. Runs on worker threads: it touches
// nothing shared and logs nothing.
Program assembleKey(const ShaderPackageKey& key, const Template& entry)
{
    Program program;
    const ShaderProfileLimits* limits = ShaderProfileLimits::forKey(key.key);
    if (limits == nullptr) {
        program.error = "Shader [" + key.key + "]: no known profile";
        return program;
    }
    const std::string fileName = entry.name + std::string(TEMPLATE_EXTENSION);
    std::string firstOver;
    // Try number `dropped` sets the first `dropped` features to "0" and the rest to "1". With
    // features A B C, the tries are 1 1 1, 0 1 1, 0 0 1 and 0 0 0, so a template with three
    // features is assembled at most four times per key. The first try that fits wins.
    for (size_t dropped = 0; dropped <= entry.features.size(); ++dropped) {
        std::vector<platform::GfxShaderDefine> defines;
        defines.reserve(key.defines.size() + entry.features.size());
        for (const ShaderDefine& define : key.defines) {
            defines.push_back({define.name, define.value});
        }
        for (size_t i = 0; i < entry.features.size(); ++i) {
            // A dropped feature is still defined, as "0", so templates have to test its value and
            // not whether it is defined.
            defines.push_back({entry.features[i], i < dropped ? "0" : "1"});
        }
        std::string errors;
        // An assembly error ends the attempts at once; only a program over its limits leads to
        // another try with fewer features.
        if (!platform::GfxShaderAssembler::assemble(fileName, entry.source, defines, &program.bytes, &errors)) {
            while (!errors.empty() && errors.back() == '\n') {
                errors.pop_back();
            }
            program.error = "Shader [" + key.key + "]: " + errors;
            return program;
        }
        // Both a missing table (-1) and an empty one (0) are errors.
        if (declaredConstants(program.bytes) <= 0) {
            program.error = "Shader [" + key.key + "]: " + fileName
                + " declares no constant for it, so it would have no constant table";
            return program;
        }
        const std::string over = limits->overLimits(countShaderProgram(program.bytes));
        if (over.empty()) {
            if (dropped > 0) {
                program.reportLine = key.key + ": " + firstOver + "; dropped";
                for (size_t i = 0; i < dropped; ++i) {
                    program.reportLine += " " + entry.features[i];
                }
            }
            program.done = true;
            return program;
        }
        // The first excess is kept because it describes the program with all its features, which
        // is what the report and the final error quote; later tries would show smaller numbers.
        if (firstOver.empty()) {
            firstOver = over;
        }
    }
    program.error = "Shader [" + key.key + "]: " + firstOver + ", over its profile even with every feature of "
        + fileName + " dropped";
    return program;
}

std::string cachePath(const ShaderTemplateOptions& options, const Template& entry)
{
    return options.cacheFolder + "/" + entry.name + std::string(CACHE_EXTENSION);
}

// Fills the template's programs from its cache file when the file holds this
// very stamp and every key; anything else in the file is ignored.
bool readCache(const ShaderTemplateOptions& options, const Template& entry,
    const std::vector<ShaderPackageKey>& keys, std::vector<Program>& programs)
{
    const std::string path = cachePath(options, entry);
    if (options.cacheFolder.empty() || !platform::fileExists(path)) {
        return false;
    }
    Container cache("shader cache", -1);
    cache.setPath(path);
    if (!cache.load()) {
        return false;
    }
    // The stamp is checked before anything else is taken from the file. Its size is compared
    // first, so that the copy below never reads past the entry.
    MemoryStream* stamp = cache.find(CACHE_STAMP_ENTRY, false);
    uint64_t stored = 0;
    if (stamp == nullptr || stamp->size() != static_cast<int32_t>(sizeof(stored))) {
        return false;
    }
    std::memcpy(&stored, stamp->data(), sizeof(stored));
    if (stored != entry.stamp) {
        return false;
    }
    // Entries are gathered first and copied only when all keys are present. A cache file lacking
    // one key therefore leaves programs untouched, and the whole template is assembled again.
    std::vector<std::pair<int32_t, MemoryStream*>> found;
    for (const int32_t index : entry.members) {
        MemoryStream* data = cache.find(keys[static_cast<size_t>(index)].key.c_str(), false);
        if (data == nullptr) {
            return false;
        }
        found.emplace_back(index, data);
    }
    std::map<std::string, std::string> lines;
    if (MemoryStream* report = cache.find(CACHE_REPORT_ENTRY, false); report != nullptr) {
        const std::string text(reinterpret_cast<const char*>(report->data()), static_cast<size_t>(report->size()));
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line)) {
            // A report line begins with its key and a colon, as assembleKey writes it, so the text
            // before the first colon finds the program it belongs to. Changing that format means
            // changing both places.
            lines[line.substr(0, line.find(':'))] = line;
        }
    }
    for (const auto& [index, data] : found) {
        Program& program = programs[static_cast<size_t>(index)];
        program.bytes.assign(data->data(), data->data() + data->size());
        const auto line = lines.find(keys[static_cast<size_t>(index)].key);
        program.reportLine = line != lines.end() ? line->second : std::string();
        program.done = true;
    }
    return true;
}

bool writeCache(const ShaderTemplateOptions& options, const Template& entry,
    const std::vector<ShaderPackageKey>& keys, const std::vector<Program>& programs)
{
    Container cache("shader cache", -1);
    std::string report;
    // Works on a sorted copy, as the entry is const and its own members stay in key list order,
    // the order that templateStamp hashes.
    std::vector<int32_t> members = entry.members;
    std::sort(members.begin(), members.end(), [&keys](int32_t a, int32_t b) {
        return Container::compareNames(keys[static_cast<size_t>(a)].key, keys[static_cast<size_t>(b)].key) < 0;
    });
    for (const int32_t index : members) {
        if (!programs[static_cast<size_t>(index)].reportLine.empty()) {
            report += programs[static_cast<size_t>(index)].reportLine + "\n";
        }
    }
    uint8_t stamp[sizeof(entry.stamp)];
    std::memcpy(stamp, &entry.stamp, sizeof(stamp));
    bool ok = cache.insert(CACHE_STAMP_ENTRY, stamp);
    // The report is stored even when empty, and readCache then finds no lines in it. From here on,
    // the first insertion that fails stops the others.
    ok = ok && cache.insert(CACHE_REPORT_ENTRY,
             std::span(reinterpret_cast<const uint8_t*>(report.data()), report.size()));
    for (const int32_t index : members) {
        ok = ok && cache.insert(keys[static_cast<size_t>(index)].key, programs[static_cast<size_t>(index)].bytes);
    }
    return ok && writeContainerFile(cache, cachePath(options, entry), false);
}

// A file that can't be created and a write that comes up short both count as failure, and either
// is logged here, so callers only pass the result on.
bool writeBytes(const std::string& path, std::string_view bytes)
{
    const std::unique_ptr<FileStream> file = FileStream::create(path);
    return (file != nullptr && file->write(bytes.data(), static_cast<int32_t>(bytes.size()))
                   == static_cast<int32_t>(bytes.size()))
        || logger().error("Can't write [%s]", path.c_str());
}

// Reads every template of the folder and gives each key its template.
bool assignTemplates(const ShaderTemplateOptions& options, const std::vector<ShaderPackageKey>& keys,
    std::vector<Template>& templates, std::vector<int32_t>& keyTemplate)
{
    if (!platform::directoryExists(options.templateFolder)) {
        return logger().error("Shader templates folder [%s] does not exist", options.templateFolder.c_str());
    }
    std::unordered_map<std::string, int32_t> keyIndex;
    for (size_t i = 0; i < keys.size(); ++i) {
        keyIndex.emplace(keys[i].key, static_cast<int32_t>(i));
    }
    std::vector<std::string> files = platform::listDirectory(options.templateFolder);
    std::sort(files.begin(), files.end());
    bool ok = true;
    std::unordered_map<std::string, int32_t> byName;
    for (const std::string& file : files) {
        if (file.size() <= TEMPLATE_EXTENSION.size() || !file.ends_with(TEMPLATE_EXTENSION)) {
            continue;
        }
        Template& entry = templates.emplace_back();
        entry.name = file.substr(0, file.size() - TEMPLATE_EXTENSION.size());
        entry.source = readFileToString(options.templateFolder + "/" + file);
        ok = expandIncludes(options.templateFolder, file, entry.source) && ok;
        readHeader(entry);
        byName.emplace(entry.name, static_cast<int32_t>(templates.size() - 1));
        for (const std::string& key : entry.keys) {
            const auto found = keyIndex.find(key);
            // A listed key must exist in the package and also name this template; a misspelt key
            // in a //@keys line fails the build instead of being ignored.
            if (found == keyIndex.end() || keys[static_cast<size_t>(found->second)].templateName != entry.name) {
                ok = logger().error("Shader template [%s]: [%s] is no key of the package that this template builds",
                    file.c_str(), key.c_str());
            }
        }
    }
    keyTemplate.assign(keys.size(), -1);
    int32_t missing = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto found = byName.find(keys[i].templateName);
        if (found != byName.end()) {
            Template& entry = templates[static_cast<size_t>(found->second)];
            // A template with a //@keys line builds only the keys listed there. Another key that
            // names the template is treated as having none.
            if (entry.keys.empty()
                || std::find(entry.keys.begin(), entry.keys.end(), keys[i].key) != entry.keys.end()) {
                keyTemplate[i] = found->second;
                entry.members.push_back(static_cast<int32_t>(i));
                continue;
            }
        }
        // When one key is requested, gaps in the templates of other keys do not stop it. Their
        // keyTemplate stays -1, which does no harm as they never enter the work list.
        if (!options.onlyKey.empty() && keys[i].key != options.onlyKey) {
            continue;
        }
        if (++missing <= MISSING_KEYS_LISTED) {
            ok = logger().error("Shader [%s]: no template builds it (%s%s in [%s])", keys[i].key.c_str(),
                keys[i].templateName.c_str(), std::string(TEMPLATE_EXTENSION).c_str(), options.templateFolder.c_str());
        }
    }
    if (missing > MISSING_KEYS_LISTED) {
        // With 14 keys missing, ten are listed and this line says 4 more. The result needs no
        // change here, since the listed ones have already made ok false.
        logger().error("... and %d more keys without a template", static_cast<int>(missing - MISSING_KEYS_LISTED));
    }
    return ok;
}

// Runs assembleKey for the keys in work and returns when all are finished. The programs vector
// must already have its full size, and work must name no key twice: each thread writes only the
// elements whose indices it drew, so no lock is needed.
void assembleAll(const std::vector<ShaderPackageKey>& keys, const std::vector<Template>& templates,
    const std::vector<int32_t>& keyTemplate, const std::vector<int32_t>& work, int32_t jobs,
    std::vector<Program>& programs)
{
    std::atomic<size_t> next {0};
    auto worker = [&] {
        // The shared counter hands out one position at a time, so a thread that gets quick
        // programs simply takes more of them.
        for (size_t i = next++; i < work.size(); i = next++) {
            const auto index = static_cast<size_t>(work[i]);
            programs[index] = assembleKey(keys[index], templates[static_cast<size_t>(keyTemplate[index])]);
        }
    };
    // There are never more threads than programs, and at least one: 8 jobs for 3 programs use
    // three threads. The calling thread is one of them, so only two are started, and an empty work
    // list starts none.
    const auto threads = static_cast<size_t>(std::max(1, std::min<int32_t>(jobs, static_cast<int32_t>(work.size()))));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

} // namespace

std::string shaderTemplateReportText(const ShaderTemplateReport& report)
{
    std::string text = "Shader package report: " + std::to_string(report.programs) + " programs, "
        + std::to_string(report.lines.size()) + " reduced to fit their profile\n";
    for (const std::string& line : report.lines) {
        text += line + "\n";
    }
    return text;
}

// Steps depend on each other: keys are assigned before stamps are computed, stamps before caches
// are read, and all programs must be done before a cache or the package is written. A false return
// can leave the report partly filled.
bool buildShaderTemplates(const ShaderTemplateOptions& options, ShaderTemplateReport* report)
{
    *report = {};
    const std::vector<ShaderPackageKey> keys = listShaderPackageKeys();
    if (!options.onlyKey.empty()
        && std::none_of(keys.begin(), keys.end(), [&options](const ShaderPackageKey& key) {
               return key.key == options.onlyKey;
           })) {
        return logger().error("Shader [%s] is no key of the package", options.onlyKey.c_str());
    }
    std::vector<Template> templates;
    std::vector<int32_t> keyTemplate;
    if (!assignTemplates(options, keys, templates, keyTemplate)) {
        return false;
    }

    std::vector<Program> programs(keys.size());
    std::vector<int32_t> work;
    if (!options.onlyKey.empty()) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].key == options.onlyKey) {
                work.push_back(static_cast<int32_t>(i));
            }
        }
    } else {
        if (!options.cacheFolder.empty() && !platform::directoryExists(options.cacheFolder)
            && !platform::createDirectory(options.cacheFolder)) {
            return logger().error("Can't create the shader cache folder [%s]", options.cacheFolder.c_str());
        }
        // Hashing the running executable is done once, and its value goes into each template's
        // stamp.
        Fnv tool;
        tool.add(readFileToString(platform::executablePath()));
        for (Template& entry : templates) {
            entry.stamp = templateStamp(entry, keys, tool.value());
            entry.cached = readCache(options, entry, keys, programs);
            if (!entry.cached) {
                // The cache works per template: if it can't be used, all keys of that template are
                // assembled again, while the programs of the other templates are already filled in
                // by readCache.
                work.insert(work.end(), entry.members.begin(), entry.members.end());
            }
        }
    }
    // hardware_concurrency may return 0 when the count is unknown, so at least one job is used.
    const int32_t jobs = options.jobs > 0 ? options.jobs
                                          : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    assembleAll(keys, templates, keyTemplate, work, jobs, programs);
    report->assembled = static_cast<int32_t>(work.size());

    bool ok = true;
    // Going through work in its own order keeps the log order the same however the threads shared
    // the programs.
    for (const int32_t index : work) {
        const Program& program = programs[static_cast<size_t>(index)];
        if (!program.done) {
            ok = logger().error("%s", program.error.c_str());
        }
    }
    if (!ok) {
        return false;
    }
    if (!options.onlyKey.empty()) {
        // work holds an entry here, because the requested key was found in the key list at the
        // start.
        const Program& program = programs[static_cast<size_t>(work.front())];
        if (!program.reportLine.empty()) {
            report->lines.push_back(program.reportLine);
        }
        report->programs = 1;
        return writeBytes(options.outputFile,
            std::string_view(reinterpret_cast<const char*>(program.bytes.data()), program.bytes.size()));
    }
    for (const Template& entry : templates) {
        // Only templates assembled in this run and building at least one key are stored. A failed
        // store is just a warning: the programs are in memory, and the next run assembles them
        // again if it finds no usable cache file.
        if (!entry.cached && !options.cacheFolder.empty() && !entry.members.empty()
            && !writeCache(options, entry, keys, programs)) {
            logger().warning("Can't keep [%s] in the shader cache", entry.name.c_str());
        }
    }

    // Sorted once, so that every insertion lands at the end of the table.
    std::vector<int32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&keys](int32_t a, int32_t b) {
        return Container::compareNames(keys[static_cast<size_t>(a)].key, keys[static_cast<size_t>(b)].key) < 0;
    });
    Container package("render shaders", 79);
    for (const int32_t index : order) {
        const Program& program = programs[static_cast<size_t>(index)];
        if (!package.insert(keys[static_cast<size_t>(index)].key, program.bytes)) {
            return false;
        }
        // Lines are added in package order, including those restored from the cache, so the report
        // does not depend on which templates were assembled this time.
        if (!program.reportLine.empty()) {
            report->lines.push_back(program.reportLine);
        }
    }
    if (!writeContainerFile(package, options.outputFile, options.compress)) {
        return false;
    }
    // The count must be set before the text is made, as its first line prints it. Without a report
    // path, "shaders.0050" gets "shaders.0050.report" beside it.
    report->programs = package.count();
    const std::string reportPath = options.reportFile.empty() ? options.outputFile + ".report" : options.reportFile;
    return writeBytes(reportPath, shaderTemplateReportText(*report));
}

} // namespace kv
