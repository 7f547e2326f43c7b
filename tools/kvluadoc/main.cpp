// kvluadoc: writes the Lua API reference from the registrations of the real
// engine: a game core is made (nothing is started, no window opened), its
// script engine opens a state with every script module registered, and the
// reference is written from that state, with the introduction of what the
// engine does on its own. --check compares instead of writing. A
// registration without its one line of description fails either.
#include "app/GameCore.h"
#include "core/file/FilePath.h"
#include "core/script/ScriptEngine.h"
#include "core/util/TextLines.h"
#include "kvluadoc/LuaApiReference.h"
#include "kvluadoc/ReferenceIntroduction.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

// These two values are promised to callers in the last paragraph of USAGE, so the text and the
// constants must change together.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
// Goes into the reference's header as well as into the --check message, so changing it changes the
// generated text. Both paths are relative: the command works from the directory that holds
// build-release and docs.
constexpr const char* REGENERATE = "build-release/tools/kvluadoc/kvluadoc docs/lua-api.md";

constexpr const char* USAGE =
    "Usage: kvluadoc [--check] <file.md>\n"
    "\n"
    "Writes the Lua API reference (docs/lua-api.md) from the engine's own script\n"
    "registrations: every global, class, constructor, method with its overloads,\n"
    "property and constant that scripts can reach, each with the one line of\n"
    "description its registration gives it. A registration without one is named\n"
    "and nothing is written.\n"
    "\n"
    "Options:\n"
    "  --check   compare <file.md> with the reference instead of writing it; exit 1\n"
    "            and name the first difference when they differ\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 written or equal, 1 it differs, could not be written or a\n"
    "registration has no description, 2 wrong usage.\n";

// The core lives only as long as this call. The Lua state belongs to its script engine, so the
// reference has to be written before the function returns; the result holds its own strings and
// outlives both.
kv::luadoc::LuaApiReference referenceOfTheEngine()
{
    // A game core as the game makes one, on an environment that opens
    // nothing: only its script registrations are used.
    kv::GameEnvironment environment;
    auto core = std::make_unique<kv::GameCore>(std::move(environment));
    kv::ScriptEngine& engine = core->scriptEngine();
    // An empty result has no text and no undescribed names, which is how main tells this failure
    // from a registration without its line.
    if (!engine.openState())
        return {};
    kv::luadoc::ReferenceInput input;
    input.state = engine.state();
    input.regenerate = REGENERATE;
    input.introduction = kv::luadoc::referenceIntroduction();
    // Walks the modules by number, which needs the ScriptModule values to run from 0 to
    // SCRIPT_MODULE_COUNT - 1 without a gap. A module that is not set is listed by its title as
    // still to come.
    for (int32_t module = 0; module < kv::SCRIPT_MODULE_COUNT; ++module) {
        if (!engine.modules().isSet(static_cast<kv::ScriptModule>(module)))
            input.modulesToCome.emplace_back(kv::ScriptModules::title(static_cast<kv::ScriptModule>(module)));
    }
    return kv::luadoc::writeLuaApiReference(input);
}

bool writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps each line break as the single byte it is in the text, so the file is the
    // same on every platform. Opening empties an existing file, which is why main calls this only
    // once the reference is complete.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write; with the operands
    // swapped, the && would skip it. Its result counts too, because buffered bytes may reach the
    // disk only here.
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (argument == "--check") {
            check = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is not an option but a file name, hence the size test. Options may stand
            // before or after the file.
            std::fprintf(stderr, "kvluadoc: unknown option %s\n\n%s", argv[i], USAGE);
            return EXIT_USAGE;
        } else if (path.empty()) {
            // An empty path means that no file was given yet, so an empty argument counts as none
            // and ends in the usage error below.
            path = argument;
        } else {
            std::fprintf(stderr, "kvluadoc: one file only\n\n%s", USAGE);
            return EXIT_USAGE;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "kvluadoc: expected the reference's file\n\n%s", USAGE);
        return EXIT_USAGE;
    }
    const kv::luadoc::LuaApiReference written = referenceOfTheEngine();
    // Has to come before the test for empty text: a reference refused for missing descriptions has
    // empty text as well, and would otherwise be reported as a state that did not open.
    if (!written.undescribed.empty()) {
        std::fprintf(stderr, "kvluadoc: %zu registrations have no one-line description beside them:\n",
                     written.undescribed.size());
        for (const std::string& name : written.undescribed)
            std::fprintf(stderr, "  %s\n", name.c_str());
        std::fprintf(stderr, "Give each its line as the registration's last argument (.method(name, function, "
                             "\"What it does.\")); nothing was written.\n");
        return EXIT_FAILED;
    }
    const std::string& reference = written.text;
    if (reference.empty()) {
        std::fprintf(stderr, "kvluadoc: the script engine could not open its state\n");
        return EXIT_FAILED;
    }
    if (check) {
        // An empty string means equal; otherwise it holds the line number and both lines, which go
        // into the message as they are. This branch never writes the file.
        const std::string difference = kv::luadoc::firstDifference(kv::readFileToString(path), reference);
        if (difference.empty())
            return 0;
        std::fprintf(stderr,
                     "kvluadoc: %s is not the reference of the engine's script registrations; first difference at "
                     "%s\nRewrite it with: %s\n",
                     path.c_str(), difference.c_str(), REGENERATE);
        return EXIT_FAILED;
    }
    if (!writeFile(path, reference)) {
        std::fprintf(stderr, "kvluadoc: can't write %s\n", path.c_str());
        return EXIT_FAILED;
    }
    return 0;
}
