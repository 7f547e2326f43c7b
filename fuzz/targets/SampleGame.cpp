/*
 * Copies the sample's sources to a staging folder, swaps the variable, light set and quest texts
 * there for their compiled files, packs the result and starts a game core on it over fake platform
 * services. A step that fails returns false and the later ones do not run, so shared() hands out
 * either a started game or null. After the start, one script event is dispatched by hand and the
 * state is serialized, together with the offset at which its object block begins.
 */
#include "SampleGame.h"

#include "FuzzInput.h"

#include "VariableSource.h"
#include "kvquest/QuestFileWriter.h"
#include "kvquest/QuestSource.h"
#include "kvscene/SceneDataWriter.h"
#include "app/GameCore.h"
#include "app/GameParts.h"
#include "app/GameSaveState.h"
#include "core/package/PackageBuilder.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "core/stream/MemoryStream.h"
#include "core/variables/ScriptVariable.h"
#include "platform/gfx/null/NullSystem.h"
#include "platform/input/FakeInputSystem.h"
#include "platform/registry/FakeRegistry.h"
#include "platform/time/Clock.h"
#include "platform/window/FakeWindowSystem.h"
#include "platform/window/MessageBox.h"
#include "scene/ObjectRepository.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

std::string sampleFileText(const fs::path& file)
{
    // A file that cannot be opened reads as empty text, so a missing source shows up only in what
    // the caller makes of it.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample's sources with each variable store compiled in place of its
// text, as kvvars does; false (told) when one does not compile.
bool compileSampleVariables(const fs::path& staging)
{
    for (const char* folder : {"variables", "locale"}) {
        std::error_code error;
        // A folder that cannot be opened gives an empty loop and leaves its error for the check
        // after it.
        for (const auto& entry : fs::directory_iterator(staging / folder, error)) {
            // Compiled files are written into the folder being walked, and the walk may or may not
            // meet them; this test passes over them.
            if (entry.path().extension() != ".vars")
                continue;
            ScriptVariable root("root", VARIABLE_ARRAY);
            VariableSourceError why;
            MemoryStream compiled;
            if (!parseVariableSource(sampleFileText(entry.path()), root, why) || root.write(compiled) < 0) {
                std::fprintf(stderr, "sample game: %s:%i: %s\n", entry.path().c_str(), why.line, why.message.c_str());
                return false;
            }
            fs::path target = entry.path();
            // replace_extension changes target itself, so harbour.vars becomes harbour.ptxt4
            // beside it, while entry still names the text to remove.
            std::ofstream out(target.replace_extension(".ptxt4"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(compiled.data()), compiled.size());
            if (!out)
                return false;
            // Only the staged copy goes, so that the packages are built from the compiled file
            // without its text.
            fs::remove(entry.path(), error);
        }
        if (error)
            return false;
    }
    return true;
}

// The sample's light sets compiled in place of their text sources, as
// kvscene does: no scene is set up without its default light set. False
// (told) when one does not compile.
bool compileSampleLightSets(const fs::path& staging)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(staging / "lighting", error)) {
        if (entry.path().extension() != ".txt")
            continue;
        // The file name without its extension becomes the set's name: shore_default.txt compiles
        // as shore_default.
        const std::string name = entry.path().stem().string();
        SceneSourceResult compiled = compileLightSetSource(sampleFileText(entry.path()), name);
        if (!compiled.written) {
            std::fprintf(stderr, "sample game: light set %s does not compile\n", entry.path().c_str());
            return false;
        }
        fs::path target = entry.path();
        std::ofstream out(target.replace_extension(".ls"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(compiled.bytes.data()), compiled.bytes.size());
        if (!out)
            return false;
        fs::remove(entry.path(), error);
    }
    return !error;
}

// The sample's quests compiled in place of their text form, as kvquest does:
// a saved quest is restored by rebuilding its context. False (told) when one
// does not compile.
bool compileSampleQuests(const fs::path& staging)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(staging / "quests", error)) {
        if (entry.path().extension() != ".txt")
            continue;
        tools::QuestFileFields quests;
        std::string why;
        // Warnings are collected because the parser asks for them; they are neither printed nor a
        // reason to fail.
        std::vector<std::string> warnings;
        MemoryStream compiled;
        if (!tools::parseQuestSource(sampleFileText(entry.path()), quests, why, warnings) ||
            tools::writeQuestFile(compiled, quests) < 0) {
            std::fprintf(stderr, "sample game: quests %s do not compile: %s\n", entry.path().c_str(), why.c_str());
            return false;
        }
        fs::path target = entry.path();
        std::ofstream out(target.replace_extension(".quest"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(compiled.data()), compiled.size());
        if (!out)
            return false;
        fs::remove(entry.path(), error);
    }
    return !error;
}

// Builds the sample's data into `game` (packages, rules, game.ini).
bool buildSampleData(const fs::path& sample, const fs::path& game)
{
    const fs::path staging = game.parent_path() / "sample-sources";
    std::error_code error;
    // Copying without an overwrite option fails on files that exist, so what an earlier run left
    // in the folder has to go first.
    fs::remove_all(staging, error);
    fs::copy(sample, staging, fs::copy_options::recursive, error);
    if (error || !compileSampleVariables(staging) || !compileSampleLightSets(staging) ||
        !compileSampleQuests(staging))
        return false;
    PackageBuildOptions options;
    options.sourceFolder = staging.string();
    options.outputFolder = game.string();
    PackageBuildReport report;
    // A build that succeeds but makes no package counts as a failure too.
    if (!buildPackages(options, report) || report.packages.empty())
        return false;
    // The restores need no sound device: saved sounds come back as the
    // silent sounds of a game without one.
    std::ofstream ini(game / "game.ini", std::ios::binary);
    // The leading newline keeps the section header on its own line even if the sample's file does
    // not end with one.
    ini << sampleFileText(sample / "game.ini") << "\n[sound]\ndisable_sound_device = yes\n";
    return static_cast<bool>(ini);
}

} // namespace

// The environment holds plain pointers to these, so they must outlive the parts and the core. The
// class declares fakes_ before both, which destroys it after them.
struct SampleGame::Fakes {
    platform::FakeClock clock{1'000'000};
    platform::FakeRegistry registry;
    platform::FakeMessageBox messageBox;
    platform::FakeInputSystem inputs;
};

SampleGame::SampleGame() : fakes_(std::make_unique<Fakes>()) {}

SampleGame::~SampleGame()
{
    // core_ is null when start() failed before making it. The release runs while the parts and
    // fakes still exist; the members are destroyed after this body.
    if (core_)
        core_->release();
}

SampleGame* SampleGame::shared()
{
    // The first call runs the lambda and its result is kept, null included, so a failed start is
    // not tried again and its message appears once.
    static const std::unique_ptr<SampleGame> game = []() -> std::unique_ptr<SampleGame> {
        const std::string& scratch = FuzzInput::scratchFolder();
        // make_unique cannot reach the private constructor.
        std::unique_ptr<SampleGame> made(new SampleGame());
        if (scratch.empty() || !made->start(scratch + "/sample-game")) {
            std::fprintf(stderr, "sample game: does not start; the whole-save targets read nothing\n");
            return nullptr;
        }
        return made;
    }();
    return game.get();
}

bool SampleGame::start(const std::string& folder)
{
    const fs::path root = folder;
    std::error_code error;
    fs::create_directories(root / "game", error);
    fs::create_directories(root / "run", error);
    if (error || !buildSampleData(KV_SAMPLE_GAME_DIR, root / "game"))
        return false;
    GameEnvironment environment;
    environment.clock = &fakes_->clock;
    environment.registry = &fakes_->registry;
    environment.messageBox = &fakes_->messageBox;
    // Nothing creates this file; the path places the executable in the folder that holds the
    // packages and game.ini.
    environment.paths.executablePath = (root / "game" / "game").string();
    environment.paths.applicationData = (root / "share").string();
    environment.instanceLockFolder = (root / "run").string();
    environment.buildStamp = "fuzz";
    environment.openInputSystem = fakes_->inputs.opener();
    // The window and graphics systems are given as factories that pass ownership to the caller,
    // unlike the fakes above, which stay with this object.
    environment.openWindowSystem = []() -> std::unique_ptr<platform::WindowSystem> {
        return std::make_unique<platform::FakeWindowSystem>();
    };
    environment.openGfxSystem = [](platform::Window*) -> std::unique_ptr<platform::GfxSystem> {
        return std::make_unique<platform::NullSystem>();
    };
    parts_ = std::make_unique<GameParts>(std::move(environment));
    core_ = std::make_unique<GameCore>(*parts_);
    // A failure here leaves core_ set, and the destructor then releases it.
    if (!core_->initSystem() || !core_->initEngine())
        return false;
    // The sample enters its scene and saves from this queued event; the
    // state it saved is what the seeds hold.
    const ScriptEvent enter("demo_enter");
    // No main loop runs here, so the event is queued, dispatched and cleared by hand before the
    // state is taken.
    parts_->scriptEngine().queueEvent(enter);
    parts_->scriptEngine().dispatchEvents();
    parts_->scriptEngine().clearEvents();
    MemoryStream state;
    MemoryStream objects;
    // The object block is written a second time by itself just to learn its size; the size
    // comparison keeps the subtraction below from going negative.
    if (parts_->saveState().save_all(state) <= 0 || parts_->objects().write(objects) <= 0 || objects.size() > state.size())
        return false;
    savedState_.assign(reinterpret_cast<const char*>(state.data()), static_cast<size_t>(state.size()));
    // With a state of 5000 bytes and an object block of 1200, the block begins at 3800. This holds
    // only while the repository is the last record of the state.
    objectsAt_ = static_cast<size_t>(state.size() - objects.size());
    return true;
}

} // namespace kv::fuzz
