// fuzzseeds: writes the seed inputs of the fuzz targets, made from the sample
// game's sources with the code of the data tools (the package builder of
// kvpack, the variable source of kvvars, the shader package builder of
// kvshader, the font header writer of kvfont, the sound writer of kvsound),
// the engine's own writers, and the test writers for the files the engine
// only reads. Nothing is a stored binary.
//
//   fuzzseeds <sample-game-folder> <output-folder>
//       writes <output-folder>/<target>/<seed>
#include "VariableSource.h"
#include "kvfont/FontHeaderWriter.h"
#include "kvfont/FontMetricsWriter.h"
#include "kvmaterial/MaterialSource.h"
#include "kvmesh/MeshSource.h"
#include "kvmovie/MovieWriter.h"
#include "kvscene/PlainEffectSource.h"
#include "kvscene/PlainSpriteSource.h"
#include "kvscene/PlainLightSource.h"
#include "kvscene/PlainRainSource.h"
#include "kvscene/PoseRecordWriter.h"
#include "kvscene/SceneDataWriter.h"
#include "kvscene/SceneFileWriter.h"
#include "kvsound/SoundWriter.h"
#include "targets/FuzzTargets.h"
#include "targets/SavedGlobalsTree.h"

#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/image/PngImage.h"
#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "core/script/EventSlots.h"
#include "core/script/StringPair.h"
#include "core/session/SaveFile.h"
#include "core/session/SaveGame.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"
#include "core/time/TimeCore.h"
#include "core/timer/TimerCore.h"
#include "core/variables/ScriptVariableTemplate.h"
#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"
#include "render/resource/shader/Container.h"
#include "scene/pose/KvPoseCamera.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/pose/KvPoseVolume.h"
#include "kvshader/ShaderTemplateBuilder.h"
#include "kvimage/DdsWriter.h"
#include "support/ImageSamples.h"

#include <cstdio>
#include <span>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kv::MemoryStream;
using kv::test::Bytes;

// Collects the output of the builders below. A seed is stored as root/target/name, and whatever
// can't be made or written is printed and remembered, so one failure neither stops the run nor
// gets lost. Builders report through missing() and go on, and main asks failed() once at the end.
class SeedFolder {
public:
    explicit SeedFolder(std::filesystem::path root) : root_(std::move(root)) {}

    // The place where seed bytes reach the disk; the stream overload, copy() and record() end
    // here. The file is replaced if it exists, so two seeds with the same target and name leave
    // only the later one. Names must therefore differ within a target.
    void write(const std::string& target, const std::string& name, std::string_view bytes)
    {
        // The target's folder is made on demand, so a target for which nothing was written gets no
        // folder. Creating a folder that is already there is not an error.
        const std::filesystem::path folder = root_ / target;
        std::filesystem::create_directories(folder);
        // Binary mode keeps newline bytes as they are on platforms that translate them.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // One test covers a failed open and a failed write, since writing to a stream that did not
        // open leaves it in the failed state.
        if (!out) {
            std::fprintf(stderr, "fuzzseeds: can't write %s/%s\n", target.c_str(), name.c_str());
            failed_ = true;
        }
    }
    void write(const std::string& target, const std::string& name, MemoryStream& stream)
    {
        // Takes the whole buffer from its first byte, so the caller need not rewind the stream
        // after writing its record.
        write(target, name, contents(stream));
    }
    // A file made by a writer that writes files, taken over whole.
    void copy(const std::string& target, const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The iterators read the file buffer directly and leave the stream's state alone, so this
        // asks whether the file could be opened. An empty file passes and gives an empty seed.
        if (!in)
            missing(target, file.filename().string());
        else
            write(target, file.filename().string(), bytes);
    }
    // A record that `writeRecord(stream)` writes (negative on failure).
    template <typename Writer>
    void record(const std::string& target, const std::string& name, Writer&& writeRecord)
    {
        // The stream is new for each call and is stored only when the writer succeeds, so a
        // half-written record does not become a seed. Zero counts as success. The writer runs
        // before record() returns, which lets callers pass lambdas that capture locals by
        // reference.
        MemoryStream out;
        if (writeRecord(out) < 0)
            missing(target, name);
        else
            write(target, name, out);
    }
    // A seed its writer could not make.
    void missing(const std::string& target, const std::string& name)
    {
        // Used for a failure in making the seed, before any output file is opened; a failure in
        // storing it is reported by write().
        std::fprintf(stderr, "fuzzseeds: no seed %s/%s\n", target.c_str(), name.c_str());
        failed_ = true;
    }
    bool failed() const { return failed_; }

    // The view borrows the stream's memory. It holds only while the stream lives and is not
    // written to again, so pass it on at once or copy it.
    static std::string_view contents(MemoryStream& stream)
    {
        return {reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size())};
    }

private:
    std::filesystem::path root_;
    // Set by write() and missing() and not cleared again: a single failed seed among many makes
    // the whole run end with exit code 1.
    bool failed_ = false;
};

// Gives exactly n bytes of repetitive text, the same on every run. Each line ends with the size so
// far modulo 97, so the lines are alike but not equal. For n = 200 the lines end in 0, 41, 83, 28
// and 70, the text grows to 41, 83, 125, 167 and 209 bytes, and the last line is cut.
std::string compressible(size_t n)
{
    std::string text;
    while (text.size() < n)
        text += "the lamp by the door of the lighthouse " + std::to_string(text.size() % 97) + "\n";
    // The loop stops at or past n, so this only ever shortens the text; for n = 0 the loop does
    // not run and the result is empty.
    text.resize(n);
    return text;
}

// Reads a file whole, without newline translation. A file that can't be opened gives an empty
// string, which a caller can't tell from an empty file.
std::string textOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a stream that already holds the given bytes, for code that takes its input from a
// MemoryStream. The length goes through int32_t, so the input has to stay below 2 GiB.
MemoryStream streamOf(std::string_view bytes)
{
    MemoryStream stream;
    (void)stream.write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The write leaves the position behind the last byte; without going back to the start a reader
    // would find nothing left.
    stream.setPosition(0);
    return stream;
}

// The sample's variable stores as single files, as kvvars builds them, and
// the same trees as per-resource files attached below "system".
bool variableFiles(SeedFolder& seeds, const std::filesystem::path& sample, const std::filesystem::path& staging)
{
    // A store that fails is reported and skipped while the others are still written. The false
    // result then tells samplePackage that the staging copy is incomplete and that no package
    // should be built from it.
    bool good = true;
    for (const char* folder : {"variables", "locale"}) {
        // This form of the iterator throws when the folder can't be opened, so a sample game needs
        // both "variables" and "locale". It walks the sample itself while the files are swapped in
        // the staging copy, so the walk is not disturbed by the removals below.
        for (const auto& entry : std::filesystem::directory_iterator(sample / folder)) {
            if (entry.path().extension() != ".vars")
                continue;
            // The stem alone names the seeds, without the folder it came from. A store of the same
            // name in both folders would keep only the seeds of "locale", which is walked second.
            const std::string name = entry.path().stem().string();
            kv::ScriptVariable root("root", kv::VARIABLE_ARRAY);
            kv::VariableSourceError error;
            if (!kv::parseVariableSource(textOf(entry.path()), root, error)) {
                // Printed as path:line: message, the form compilers use, so that an editor can
                // jump to the faulty source line.
                std::fprintf(stderr, "%s:%i: %s\n", entry.path().c_str(), error.line, error.message.c_str());
                seeds.missing("variable_store", name);
                good = false;
                continue;
            }
            MemoryStream single;
            MemoryStream resource;
            // The single-file form is written while the tree is still called "root". The order
            // matters: the rename comes after this write and before writeResource, which gets the
            // same tree with its path, such as "system.globals".
            const bool written = root.write(single) >= 0;
            root.setName(name); // as kvvars names a tree it attaches
            if (!written || kv::ScriptVariableTemplate::writeResource(resource, "system." + name, root) < 0) {
                seeds.missing("variable_store", name);
                good = false;
                continue;
            }
            seeds.write("variable_store", name + ".ptxt4", single);
            seeds.write("variable_resource", name + ".txt4", resource);
            // The sample's title screen is described in its globals.
            if (name == "globals")
                seeds.write("stillframe_description", "sample-globals.ptxt4", single);
            // The package takes the compiled store in place of its source.
            std::ofstream out(staging / folder / (name + ".ptxt4"), std::ios::binary);
            // For variables/globals.vars this puts variables/globals.ptxt4 into the staging copy.
            // The folder is there already, because samplePackage copied the whole sample before
            // calling this function.
            out.write(reinterpret_cast<const char*>(single.data()), single.size());
            // Removes the source from the staging copy only. The sample's own file has the same
            // name but lies under another root and must stay.
            std::filesystem::remove(staging / folder / entry.path().filename());
        }
    }
    return good;
}

// The sample's package as kvpack builds it, from a copy of its sources.
void samplePackage(SeedFolder& seeds, const std::filesystem::path& sample, const std::filesystem::path& scratch)
{
    const std::filesystem::path staging = scratch / "sample";
    // Clears what an earlier, interrupted run may have left. The recursive copy below does not
    // overwrite, so a file still lying in the staging folder would make it throw.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::copy(sample, staging, std::filesystem::copy_options::recursive);
    // After a bad store the package, the settings and the rules of the sample are all skipped. The
    // failure has been recorded by then, and the scratch folder left behind is cleared by the
    // shader steps that use it next.
    if (!variableFiles(seeds, sample, staging))
        return;
    kv::PackageBuildOptions options;
    options.sourceFolder = staging.string();
    options.outputFolder = (scratch / "packages").string();
    options.copyRules = false;
    kv::PackageBuildReport report;
    // A build that succeeds without producing a package counts as a failure too. The loop below
    // still copies whatever packages the report lists.
    if (!kv::buildPackages(options, report) || report.packages.empty())
        seeds.missing("package_directory", "sample packages");
    for (const std::string& package : report.packages)
        seeds.copy("package_directory", package);
    // These two come from the sample itself, not from the staging copy, and keep their own file
    // names as seed names.
    seeds.copy("ini_text", sample / "game.ini");
    seeds.copy("resource_rules", sample / "data.txt");
    std::filesystem::remove_all(scratch);
}

// The programs the debug scene draws with, built by kvshader's template
// build from the engine's shader templates, one file each.
const char* const DEBUG_SCENE_KEYS[] = {"vs_2_0vs-dyn20-+D[B]", "ps_2_0ps-dyn20+D[B]", "ps_2_0PS_OPS_C"};

// Builds each key by itself into the same file and reads it back before the next key overwrites
// it. A key that fails to build is left out of the result, so a caller that needs every program
// has to compare the count. The results live in memory, and the scratch folder is the caller's to
// remove.
std::vector<std::pair<std::string, std::string>> debugScenePrograms(const std::filesystem::path& templates,
    const std::filesystem::path& scratch)
{
    std::vector<std::pair<std::string, std::string>> programs;
    std::filesystem::create_directories(scratch);
    for (const char* key : DEBUG_SCENE_KEYS) {
        kv::ShaderTemplateOptions options;
        options.templateFolder = templates.string();
        options.onlyKey = key;
        options.outputFile = (scratch / "program.bin").string();
        options.jobs = 1;
        kv::ShaderTemplateReport report;
        if (kv::buildShaderTemplates(options, &report)) {
            std::ifstream in(options.outputFile, std::ios::binary);
            programs.emplace_back(key,
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    return programs;
}

// A shader package of the debug scene's programs, packed and stored.
void sampleShaderPackage(SeedFolder& seeds, const std::filesystem::path& templates,
    const std::filesystem::path& scratch)
{
    // Built once and packed twice, so the two packages hold the same programs and differ only in
    // compression. The list also outlives both packages, whose inserts get spans into its strings.
    const auto programs = debugScenePrograms(templates, scratch);
    for (const bool compress : {true, false}) {
        const std::string file = (scratch / (compress ? "shaders.0050" : "stored.0050")).string();
        kv::Container package("render shaders", 79);
        // Catches keys that debugScenePrograms left out: with two programs instead of three, ok is
        // false from the start, nothing is inserted and both packages are reported as missing.
        bool ok = programs.size() == std::size(DEBUG_SCENE_KEYS);
        for (const auto& [key, bytes] : programs) {
            // Once one insert fails, the short circuit skips the rest, and the file is not written
            // at all rather than written with a program missing.
            ok = ok && package.insert(key, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        }
        if (!ok || !kv::writeContainerFile(package, file, compress))
            seeds.missing("shader_package", file);
        else
            seeds.copy("shader_package", file);
    }
    std::filesystem::remove_all(scratch);
}

// Font headers as kvfont writes them: with both record tables, empty, and
// from metrics.
void fontHeaders(SeedFolder& seeds)
{
    // The tables get different lengths, two wide records and three narrow ones, and the first
    // field of each record is its index. The two kinds of record and their order can thus be told
    // apart in the bytes.
    kv::FontHeaderImage font;
    font.value1 = 12;
    font.value2 = 3;
    font.value3 = 40;
    font.value4 = 7;
    for (uint8_t i = 0; i < 2; ++i)
        font.records32.push_back({i, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    for (uint8_t i = 0; i < 3; ++i)
        font.records16.push_back({i, 17, 18, 19, 20, 21, 22, 23});
    // And a font the text layout reads, made from metrics.
    const std::pair<const char*, kv::FontHeaderImage> fonts[] = {{"font.font4", font}, {"empty.font4", {}},
        {"metrics.font4", kv::fontHeaderOf(kv::simpleTestFont())}};
    for (const auto& [name, header] : fonts) {
        // Structured bindings cannot be captured by the fuzz build's compiler.
        const kv::FontHeaderImage& image = header;
        // Capturing by reference is fine here because record() calls the lambda before it returns,
        // while the header is still alive.
        seeds.record("font_header", name, [&image](MemoryStream& out) { return kv::writeFontHeader(out, image); });
    }
}

void packedBlocks(SeedFolder& seeds)
{
    // Covers 3000 bytes, no bytes and 2 bytes with compression on, and 200 bytes with it off, so
    // the reader's packed and stored paths and the empty block each have a starting point.
    const struct {
        const char* name;
        std::string bytes;
        bool compress;
    } blocks[] = {
        {"zlib-text", compressible(3000), true},
        {"zlib-empty", "", true},
        {"stored-text", compressible(200), false},
        {"zlib-short", "ab", true},
    };
    for (const auto& block : blocks) {
        // writePacked takes its input from the source stream, which is why the block goes through
        // streamOf, where it is rewound to the first byte.
        MemoryStream source = streamOf(block.bytes);
        MemoryStream packed;
        if (source.writePacked(packed, 6, block.compress) < 0)
            seeds.missing("packed_block", block.name);
        else
            seeds.write("packed_block", block.name, packed);
    }
}

void rulesAndSettings(SeedFolder& seeds)
{
    // Every form of rule line the rules file knows.
    seeds.write("resource_rules", "every-form.txt",
                "# every kind of rule\n"
                "[data#.pak]\n"
                "scenes.ms4 >> scenes\n"
                ".ms4 >> plain\n"
                "+models.mh4->.mx4 >> [+models]\n"
                "-~debug.txt >> [dbg]\n"
                "[locale$.pak]\n"
                "loc.ptxt4 >> locale\n");

    // The settings are built in memory and printed by the engine's own writer, so the seed has the
    // layout that the engine produces. The values cover a string, an integer, a float, a flag, a
    // variable with a comment, a category with a comment and a name with a space in it.
    kv::IniConfig settings;
    kv::IniCategory& game = settings.category("game");
    game.variable("start_quest").setValue("lighthouse");
    game.variable("screenshot_width").formatValue("%i", 320);
    game.variable("min_simulation_fps").formatValue("%g", 30.0);
    game.variable("windowed").setBool(true);
    game.variable("windowed").setComment("%s", "keeps the desktop visible");
    kv::IniCategory& render = settings.category("render");
    render.setComment("%s", "drawing");
    render.variable("progress_max_fps", true).setValue("12.5");
    render.variable("fog colour").setValue("0x203040");
    // The same settings are printed with the lock off and on, which gives two files that differ
    // only by what the writer does for locked settings.
    for (const bool locked : {false, true}) {
        MemoryStream text;
        if (settings.write(text, locked) < 0)
            seeds.missing("ini_text", "written.ini");
        else
            seeds.write("ini_text", locked ? "written-locked.ini" : "written.ini", text);
    }
}

// Gives the record readers one or more seeds each. Objects that can be set up in a few lines are
// built here, each in its own block so that it is gone before the next; the others come from
// writer functions that follow the contract of SeedFolder::record: fill the stream, return a
// negative number on failure.
void savedRecords(SeedFolder& seeds)
{
    {
        kv::ScriptGlobals globals;
        kv::fuzz::buildSavedGlobalsTree(globals);
        seeds.record("saved_globals", "tree", [&globals](MemoryStream& out) { return globals.write(out); });
    }
    {
        kv::SaveGame session;
        session.texts.sceneName = "harbour";
        session.handlers.onProgress = "game_progress";
        session.handlers.onStartProgress = "game_start_progress";
        session.handlers.onFinishProgress = "game_finish_progress";
        seeds.record("saved_session", "session", [&session](MemoryStream& out) { return session.write(out); });
    }
    {
        // One timer is given a text and the other none, and their last arguments differ, so the
        // record holds both a present and an absent string.
        kv::TimerCore timers;
        kv::TimerItem* bell = timers.create("bell", 1.5, "ring twice", false);
        kv::TimerItem* tide = timers.create("tide", 0.25, nullptr, true);
        // Either timer may be null. The fields are set only when both exist, and the test below
        // then reports the seed as missing instead of writing a record with one timer.
        if (bell && tide) {
            bell->loop = true;
            (void)bell->setEvent(kv::S_EVENT_ON_ACTION, "bell_rings");
            (void)tide->setEvent(kv::S_EVENT_ON_RELEASE, "tide_turns");
        }
        MemoryStream out;
        if (!bell || !tide || timers.write(out) < 0)
            seeds.missing("saved_timers", "two-timers");
        else
            seeds.write("saved_timers", "two-timers", out);
        // Runs whether or not the record was written, so no timer is left in the core when it goes
        // out of scope.
        timers.removeAll();
    }
    {
        // The clock is declared before the TimeCore built on it, so it is destroyed after it. Time
        // comes from this fake counter and not from the machine, which keeps the seed the same on
        // every run.
        kv::platform::FakeClock counter;
        kv::TimeCore clocks(counter);
        for (int frame = 0; frame < 4; ++frame) {
            // Four frames of 0.4 seconds move the counter on by 1.6 seconds, so the clocks are
            // saved with time on them and not in their initial state.
            counter.advanceSeconds(0.4);
            clocks.advance();
        }
        // Set after the last advance: the game clock has run for all four frames first and is then
        // saved as paused.
        clocks.game.paused = true;
        seeds.record("saved_clocks", "clocks", [&clocks](MemoryStream& out) { return clocks.write(out); });
    }
    seeds.record("saved_shadows", "caster-and-receiver", kv::fuzz::writeShadowsSeed);
    seeds.record("saved_input", "cursor-and-buttons", kv::fuzz::writeSavedInputSeed);
    seeds.record("saved_sound", "placed-looping-bell", kv::fuzz::writeSavedSoundSeed);
    seeds.record("scene_record", "areas-cameras-blend-set", kv::fuzz::writeSceneRecordSeed);
    // A second seed for the same target. Targets such as scene_record, path_object_record and
    // controller_record have several, which lie side by side because their names differ.
    seeds.record("scene_record", "set-up-debug-scene", kv::fuzz::writeSceneSeed);
    seeds.record("trigger_record", "door-and-model-trigger", kv::fuzz::writeTriggersSeed);
    seeds.record("sprite_record", "chart-door-shown", kv::fuzz::writeSpriteRecordSeed);
    seeds.record("scene_action_instance_record", "desk-shown-drawing", kv::fuzz::writeSceneActionInstanceSeed);
    seeds.record("saved_light", "placed-point-lamp", kv::fuzz::writeSavedLightSeed);
    seeds.record("camera_record", "placed-crazy-camera", kv::fuzz::writeCameraSeed);
    seeds.record("camera_blender_record", "picture-cut-then-target", kv::fuzz::writeCameraBlenderSeed);
    seeds.record("visibility_areas", "rooms-and-door", kv::fuzz::writeVisibilityAreasSeed);
    seeds.record("visibility_registry", "rooms-and-keeper", kv::fuzz::writeVisibilityRegistrySeed);
    seeds.record("visibility_data", "camera-on-stairs", kv::fuzz::writeVisibilityDataSeed);
    seeds.record("camera_stack", "two-words-every-modifier", kv::fuzz::writeCameraStackSeed);
    seeds.record("effect_file", "two-layers", kv::fuzz::writeEffectSeed);
    seeds.record("particle_layer_state", "looping-sparks", kv::fuzz::writeParticleLayerSeed);
    seeds.record("particle_record", "forge-sparks", kv::fuzz::writeParticleRecordSeed);
    seeds.record("model_header", "limb-and-lid.mh4", kv::fuzz::writeModelHeaderSeed);
    seeds.record("model_data", "limb-and-lid.mx4", kv::fuzz::writeModelDataSeed);
    seeds.record("model_record", "keeper-every-field", kv::fuzz::writeModelRecordSeed);
    seeds.record("animation_file", "two-tracks-looped.ani4", kv::fuzz::writeAnimationSeed);
    seeds.record("animation_events", "two-lines.events", kv::fuzz::writeAnimationEventsSeed);
    seeds.record("animation_map", "head-eyes-spine.amap", kv::fuzz::writeAnimationMapSeed);
    seeds.record("morph_lip", "three-frames.lip", kv::fuzz::writeMorphLipSeed);
    seeds.record("morph_trk", "three-rows-skipped-column.trk", kv::fuzz::writeMorphTrackSeed);
    seeds.record("morph_record", "playing-half-a-second-in", kv::fuzz::writeMorphRecordSeed);
    seeds.record("animation_sequence_record", "four-items-both-marks", kv::fuzz::writeAnimationSequenceSeed);
    seeds.record("anim_rules_file", "keeper-every-list.adb", kv::fuzz::writeAnimRulesSeed);
    seeds.record("anim_control_record", "stand-item-named-map", kv::fuzz::writeAnimControlSeed);
    seeds.record("animation_instance_record", "walk-mid-stride", kv::fuzz::writeAnimationInstanceSeed);
    seeds.record("animation_channel_record", "idle-of-two", kv::fuzz::writeAnimationChannelSeed);
    seeds.record("teleport_record", "two-points-refreshed", kv::fuzz::writeTeleportRecordSeed);
    seeds.record("path_object_record", "steered-along-ten-cells", kv::fuzz::writePathObjectRecordSeed);
    seeds.record("path_object_record", "a-line-of-its-own", kv::fuzz::writePathLineRecordSeed);
    seeds.record("path_grid_file", "two-floors-and-a-ramp.grid", kv::fuzz::writePathGridSeed);
    seeds.record("quest_file", "lighthouse-and-shared.quest", kv::fuzz::writeQuestSeed);
    seeds.record("dialog_file", "keeper-greeting.dlg", kv::fuzz::writeDialogSeed);
    seeds.record("physics_header", "keeper-body.fh4", kv::fuzz::writePhysicsHeaderSeed);
    seeds.record("physics_data", "keeper-body.fx4", kv::fuzz::writePhysicsDataSeed);
    seeds.record("surface_source", "sand.txt", kv::fuzz::writeSurfaceSourceSeed);
    seeds.record("stillframe_description", "four-rows.ptxt4", kv::fuzz::writeStillFrameDescriptionSeed);
    // Physics objects and scene blend sets.
    seeds.record("blend_set_record", "named-and-unnamed-items", kv::fuzz::writeBlendSetSeed);
    seeds.record("physics_model_record", "controller-two-joints", kv::fuzz::writePhysicsModelSeed);
    seeds.record("physics_trigger_record", "unlinked-gate", kv::fuzz::writePhysicsTriggerSeed);
    // Screen actions.
    seeds.record("screen_action_file", "desk-drawer.as", kv::fuzz::writeScreenActionFileSeed);
    seeds.record("screen_action_text", "desk-drawer.txt", kv::fuzz::writeScreenActionTextSeed);
    seeds.record("quest_save_record", "stack-backup-and-two-quests", kv::fuzz::writeQuestSaveRecordSeed);
    seeds.record("dialog_save_record", "three-aliases-pushed", kv::fuzz::writeDialogSaveRecordSeed);
    seeds.record("character_record", "greeting-walk-crouched", kv::fuzz::writeCharacterRecordSeed);
    // Five seeds share this target, written by five different writers, so a mutation can start
    // from each of these kinds of controller.
    seeds.record("controller_record", "targets-of-every-kind", kv::fuzz::writeControllerTargetsSeed);
    seeds.record("controller_record", "position-pushed-right", kv::fuzz::writePositionControllerSeed);
    seeds.record("controller_record", "character-greeting-walk", kv::fuzz::writeCharacterControllerSeed);
    seeds.record("controller_record", "boat-to-the-buoy-to-greet", kv::fuzz::writeBoatControllerSeed);
    seeds.record("controller_record", "boat-idle-with-a-handler", kv::fuzz::writeIdleBoatControllerSeed);
    seeds.record("guide_xml", "two-chapters.xml", kv::fuzz::writeGuideXmlSeed);
    {
        // Each row is a file name and the text stored under it. Whole sequences stand beside
        // broken ones, such as "[walk" without its end, "walk]" without its start and a text of
        // spaces only, so the parser's error paths are reached from the start as well.
        const char* const sequenceTexts[][2] = {{"one-item.txt", "[walk]"}, {"play-time-and-speed.txt", "0.3[walk 2,1.5]"},
            {"start-and-passes.txt", "[x0.5 walk x3]"}, {"random-start.txt", "[x* walk]"}, {"reverse.txt", "[-walk]"},
            {"partial-weight.txt", "[walk] &0.3[limp]"}, {"weights-too-heavy.txt", "[walk] &0.6[limp] &0.6[run]"},
            {"end-mark.txt", "^[wave]"}, {"idle.txt", "[sit] [idle_sit] &"}, {"idle-single.txt", "[sit] &"},
            {"teleport.txt", "#[jump]"}, {"teleport-blended.txt", "#0.2[jump]"}, {"speed-prefix.txt", "[walk x2,x2]"},
            {"speed-zero.txt", "[walk ,0]"}, {"comma-name.txt", "[walk,2]"}, {"blend-prefix.txt", "x0.5[walk]"},
            {"cut-name.txt", "[walk"}, {"no-bracket.txt", "walk]"}, {"spaces.txt", "   "},
            {"every-mark.txt", " ^ *0.5[walk] &0.3[limp]\n#0.2[x0.5 -jump x2,1.5] [sit] &"}};
        for (const auto& [name, text] : sequenceTexts)
            seeds.write("animation_sequence_text", name, text);
    }
    // Plain text needs no writer, so these seeds can fail only when the file is written. They go
    // from two simple blends to a text with a newline and many modifiers, and one that gives the
    // same modifier twice.
    seeds.write("camera_command_text", "blend-two.txt", "2 [5 cama] 1 [3 camb *keeper]");
    seeds.write("camera_command_text", "every-modifier.txt",
        "b2:0.5 [-1 !.door *hero:spine @150 r10,-5 t3 z50 f20 p1,2 $x $y 5,2 $z,3]\n[quay @keeper:40]");
    seeds.write("camera_command_text", "pan-twice.txt", "[cam p10 p20]");
    {
        kv::StringPair trigger{"door_opens", "door_closes"};
        kv::EventSlots events;
        events[kv::S_EVENT_ON_MOUSE_OVER] = "world_hover";
        events[kv::S_EVENT_ON_ACTION] = "world_action";
        MemoryStream out;
        // Both records go into one stream, the string pair first and the events right behind it.
        // The short circuit keeps the events from being written after a failed pair, and either
        // failure drops the whole seed.
        if (kv::writeStringPair(trigger, out) < 0 || events.write(out) < 0)
            seeds.missing("saved_script_state", "trigger-and-events");
        else
            seeds.write("saved_script_state", "trigger-and-events", out);
    }
}

// The state the sample game saves when it enters its scene, and that
// state's last record, the object repository.
void sampleSave(SeedFolder& seeds)
{
    // One call fills both strings, so the repository seed belongs to the same saved state as the
    // full one. When the call fails, neither string is used and both seeds are reported.
    std::string state;
    std::string objects;
    if (kv::fuzz::writeSavedGameSeed(state, objects) < 0) {
        seeds.missing("saved_game", "sample-demo1");
        seeds.missing("object_repository", "sample-demo1");
        return;
    }
    seeds.write("saved_game", "sample-demo1", state);
    seeds.write("object_repository", "sample-demo1", objects);
}

void saveFiles(SeedFolder& seeds)
{
    // One picture is nearly square and the other much wider than high, so the stored image is not
    // tied to a single shape.
    const struct {
        const char* name;
        int32_t width;
        int32_t height;
        std::u16string displayName;
    } saves[] = {
        {"small.jpg", 48, 40, u"Lighthouse, evening"},
        {"wide.jpg", 160, 24, u"Harbour"},
    };
    for (const auto& save : saves) {
        kv::SaveHeader header;
        header.image = kv::test::imageOf(save.width, save.height, 3,
                                         kv::test::patternPixels(save.width, save.height, 3));
        header.gameTime = 1234.5;
        // The state is 600 bytes of plain text and not a real game state: this seed is about the
        // file around the state. A real state goes to saved_game in sampleSave. The stream has to
        // be at its start, which streamOf sees to.
        MemoryStream state = streamOf(compressible(600));
        MemoryStream out;
        // This writer returns a status code, so success is compared by name; the sign test used
        // for the record writers does not apply.
        if (kv::SaveFile::writeSave(out, header, state, save.displayName) != kv::SAVE_WRITE_OK)
            seeds.missing("save_file", save.name);
        else
            seeds.write("save_file", save.name, out);
    }
}

// Shader sources that declare every shape the constant tables know.
constexpr std::string_view RICH_VERTEX_SHADER = R"(//! float4x4 mWorldViewProjection : c0
//! row_major float4x3 mBones[4] : c4
//! float3 vLightDirection : c16
//! float4x4 mClipped : c17[3]
//! struct { float4 color; float weight; } light[2] : c20
//! bool bUseFog : b0
//! int4 iLoop : i0
vs_2_0
dcl_position v0
dcl_texcoord0 v1
m4x4 oPos, v0, c0
mov oT0, v1
mov oD0, c20
)";

// The instructions use only s0 and c0. The cube sampler at s1 and the matrix at c1 appear in the
// declaration lines alone.
constexpr std::string_view RICH_PIXEL_SHADER = R"(//! sampler2D sDiffuseMap : s0
//! samplerCUBE sReflection : s1
//! float4 vColorMain : c0
//! float2x2 mTexture : c1
ps_2_0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, c0
mov oC0, r0
)";

void shaders(SeedFolder& seeds, const std::filesystem::path& templates, const std::filesystem::path& scratch)
{
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"vs-rich.asm", std::string(RICH_VERTEX_SHADER)},
        {"ps-rich.asm", std::string(RICH_PIXEL_SHADER)},
    };
    // The programs are built a second time, since sampleShaderPackage has cleared its scratch
    // folder. A key that did not build is simply not in the list; the count that reveals it is
    // checked in sampleShaderPackage. The same bytes serve two targets, one for the bytecode and
    // one for its constants.
    for (const auto& [key, bytes] : debugScenePrograms(templates, scratch)) {
        seeds.write("shader_bytecode", key + ".bin", bytes);
        seeds.write("shader_constants", key + ".bin", bytes);
    }
    // The programs are in memory by now and assembling needs no files, so the folder can go before
    // the remaining sources are handled.
    std::filesystem::remove_all(scratch);
    for (const auto& [name, source] : sources) {
        std::vector<uint8_t> bytecode;
        std::string errors;
        // The assembler's messages are printed as they come, the seed is reported, and the loop
        // goes on with the next source.
        if (!kv::platform::GfxShaderAssembler::assemble(name, source, &bytecode, &errors)) {
            std::fprintf(stderr, "%s", errors.c_str());
            seeds.missing("shader_bytecode", name);
            continue;
        }
        const std::string_view bytes(reinterpret_cast<const char*>(bytecode.data()), bytecode.size());
        seeds.write("shader_bytecode", name + ".bin", bytes);
        seeds.write("shader_constants", name + ".bin", bytes);
    }
}

void images(SeedFolder& seeds)
{
    // Pictures through the engine's own encoders.
    for (const int32_t channels : {3, 4}) {
        // Two channel counts and three encoders make six pictures. Each is stored for its own
        // decoder and again for texture_file, which gives twelve files. With four channels the
        // PNG, for instance, is called pattern-alpha.png.
        kv::ImageBuffer image = kv::test::imageOf(20, 12, channels, kv::test::patternPixels(20, 12, channels));
        const std::string suffix = channels == 4 ? "-alpha" : "";
        const struct {
            const char* target;
            int32_t format;
            const char* extension;
        } encodings[] = {
            {"image_tga", kv::IMAGE_FORMAT_TGA, ".tga"},
            {"image_png", kv::IMAGE_FORMAT_PNG, ".png"},
            {"image_jpeg", kv::IMAGE_FORMAT_JPEG, ".jpg"},
        };
        for (const auto& encoding : encodings) {
            MemoryStream out;
            const std::string name = "pattern" + suffix + encoding.extension;
            // Here zero means failure as well, unlike the record writers, where only a negative
            // result does.
            if (kv::encodeImage(image, out, encoding.format, 80) <= 0) {
                seeds.missing(encoding.target, name);
                continue;
            }
            seeds.write(encoding.target, name, out);
            seeds.write("texture_file", name, out);
        }
    }
    // The kinds the engine reads but never writes.
    const Bytes pixels = kv::test::patternPixels(8, 6, 4);
    // Type 10 is run-length encoded true colour. The descriptor 0x28 is 0x20, which puts the first
    // row at the top, plus 8 bits of alpha. The size has to match the 8 by 6 pixels of four bytes
    // that are packed below.
    kv::test::TgaHeaderFields rle;
    rle.type = 10;
    rle.width = 8;
    rle.height = 6;
    rle.bits = 32;
    rle.descriptor = 0x28;
    const std::string rleFile = kv::test::tgaFile(rle, kv::test::rlePackets(pixels, 4));
    seeds.write("image_tga", "rle-32.tga", rleFile);
    seeds.write("texture_file", "rle-32.tga", rleFile);

    kv::test::PngSample grey;
    grey.width = 9;
    grey.height = 5;
    grey.colourType = 0;
    grey.bitDepth = 4;
    // Nine pixels of 4 bits are 36 bits, which fill 5 bytes per row with the last half byte
    // unused; five rows make 25 bytes. The value 0x5A gives grey levels that alternate between 5
    // and 10. A change to the width or depth has to change this length too.
    grey.rows.assign(5 * 5, 0x5A);
    seeds.write("image_png", "grey-4bit.png", kv::test::pngFile(grey));
    kv::test::PngSample deep;
    deep.width = 4;
    deep.height = 3;
    deep.colourType = 6;
    deep.bitDepth = 16;
    deep.interlaced = true;
    // Colour type 6 is RGBA, so a pixel has four samples of two bytes, 8 bytes in all, and 4 by 3
    // pixels take 96. Interlacing reorders the pixels, but since every byte is the same the data
    // reads alike in any order.
    deep.rows.assign(4 * 3 * 8, 0xA5);
    seeds.write("image_png", "rgba-16bit-interlaced.png", kv::test::pngFile(deep));

    // One byte per pixel makes 128 bytes for the grey picture; the CMYK one below takes four per
    // pixel, 512 in all. Both counts must agree with the width, height and channels passed to
    // jpegFile.
    const Bytes greySamples(16 * 8, 0x80);
    seeds.write("image_jpeg", "grey-progressive.jpg", kv::test::jpegFile(16, 8, 1, greySamples, true));
    const Bytes cmykSamples(16 * 8 * 4, 0x40);
    seeds.write("image_jpeg", "cmyk.jpg", kv::test::jpegFile(16, 8, 4, cmykSamples, false));
}

void ddsFiles(SeedFolder& seeds)
{
    using kv::platform::GfxFormat;
    // The table pairs plain and block-compressed formats with single levels and mip chains, and
    // adds one cube map. The level counts reach down to a 1 by 1 surface where there is a chain:
    // sides of 8, 4, 2 and 1 make four levels.
    const struct {
        const char* name;
        GfxFormat format;
        int32_t width;
        int32_t height;
        int32_t levels;
        bool cube;
    } textures[] = {
        {"argb-mips.dds", kv::platform::GFX_FORMAT_A8R8G8B8, 8, 4, 4, false},
        {"rgb565.dds", kv::platform::GFX_FORMAT_R5G6B5, 6, 6, 1, false},
        {"dxt1-mips.dds", kv::platform::GFX_FORMAT_DXT1, 8, 8, 4, false},
        {"dxt5.dds", kv::platform::GFX_FORMAT_DXT5, 4, 8, 1, false},
        {"cube-argb.dds", kv::platform::GFX_FORMAT_A8R8G8B8, 4, 4, 3, true},
    };
    for (const auto& texture : textures) {
        // Adds up the size of one full mip chain, level by level, because block-compressed formats
        // are not simply width times height times a pixel size. For the cube map with sides 4, 2
        // and 1 at four bytes a pixel that is 64 + 16 + 4 = 84 bytes per face.
        int64_t bytes = 0;
        for (int32_t level = 0; level < texture.levels; ++level)
            bytes += kv::platform::gfxSurfaceBytes(texture.format, kv::platform::gfxMipSize(texture.width, level),
                                                   kv::platform::gfxMipSize(texture.height, level));
        std::string payload;
        // A cube map has six faces, each with its own chain, so its payload is six times as long:
        // 504 bytes for the 84 above. The fill keeps the low byte of i * 37, which runs 0, 37, 74
        // and so on; the eighth byte is 259 - 256 = 3.
        for (int64_t i = 0; i < bytes * (texture.cube ? 6 : 1); ++i)
            payload += static_cast<char>(i * 37);
        const std::string file = kv::writeDds(
            {texture.format, texture.width, texture.height, texture.levels, texture.cube}, payload);
        seeds.write("image_dds", texture.name, file);
        seeds.write("texture_file", texture.name, file);
    }
}

// The sample's meshes, written as chunks by the engine's own stream classes.
void meshChunks(SeedFolder& seeds, const std::filesystem::path& meshes)
{
    std::error_code error;
    // With the error code a folder that can't be opened gives an empty loop instead of an
    // exception, so a sample game without this folder yields no mesh seeds and no failure.
    for (const auto& entry : std::filesystem::directory_iterator(meshes, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mesh")
            continue;
        const kv::MeshSourceResult parsed = kv::parseMeshSource(textOf(entry.path()));
        MemoryStream out;
        // The null test comes first because a source that fails to parse has no stream to
        // dereference. The seed keeps the source's extension in its name, as in cube.mesh.kvms.
        if (!parsed.stream || kv::KvMeshStream::writeChunk(*parsed.stream, out) < 0)
            seeds.missing("mesh_chunk", name);
        else
            seeds.write("mesh_chunk", name + ".kvms", out);
    }
}

// The sample's materials, written by the material writer.
void materials(SeedFolder& seeds, const std::filesystem::path& meshes)
{
    std::error_code error;
    // Materials lie in the same folder as the meshes, so this walks it a second time and picks the
    // files by extension. As with the meshes, a folder that can't be opened gives no seeds.
    for (const auto& entry : std::filesystem::directory_iterator(meshes, error)) {
        if (entry.path().extension() != ".material")
            continue;
        const std::string name = entry.path().filename().string();
        const kv::MaterialSourceResult parsed = kv::parseMaterialSource(textOf(entry.path()));
        MemoryStream out;
        if (!parsed.info || parsed.info->write(out) < 0)
            seeds.missing("material_info", name);
        else
            seeds.write("material_info", name + ".kvmat", out);
    }
}

// Sounds of the kinds the sample game's are, short, through kvsound's
// writer: static and streaming buffers on each channel, mono and stereo, and
// a rate above the quality rate.
void sounds(SeedFolder& seeds)
{
    // The sounds are synthesised, so no recording is needed. Their rates run from 11025 to 48000
    // Hz.
    const struct {
        const char* name;
        kv::PcmSound sound;
    } sounds[] = {
        {"click.ogg", kv::clickSound(44'100, 2)},
        {"voice-mono.ogg", kv::voiceWarble(22'050, 1.5)},
        {"music-stereo.ogg", kv::musicPhrase(22'050, 2.0)},
        {"ambient-48k.ogg", kv::ambientNoise(48'000, 0.5, 7)},
        {"tone-11k-mono.ogg", kv::sineTone(11'025, 1, 0.3, 440.0, 0.5)},
    };
    for (const auto& sound : sounds) {
        // The lowest quality keeps the seeds small; the stream is just as whole.
        const std::vector<uint8_t> bytes = kv::encodeVorbis(sound.sound, 0.0f);
        // The encoder signals failure by returning no bytes; a valid stream is not empty, since it
        // begins with its headers.
        if (bytes.empty())
            seeds.missing("ogg_sound", sound.name);
        else
            seeds.write("ogg_sound", sound.name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
}

// Movies of the kinds the fixtures and the sample's are, short, through
// kvmovie's writer: flat colours at the fixtures' size, a frame rate with a
// divisor, a picture wider than high and the sample's sweeping beam.
void movies(SeedFolder& seeds)
{
    // 30000 over 1001 is about 29.97 frames a second, a rate that can't be given as a whole
    // number. The clip is changed first and then copied into the table below.
    kv::MovieClip slow = kv::flatClip(16, 16, kv::fixtureColours(), 3);
    slow.fpsNumerator = 30'000;
    slow.fpsDenominator = 1'001;
    // The widths and heights are all multiples of 16, the macroblock size of Theora.
    const struct {
        const char* name;
        kv::MovieClip clip;
    } movies[] = {
        {"flat-32x16.ogv", kv::flatClip(32, 16, kv::fixtureColours(), 5)},
        {"flat-16x16-ntsc.ogv", slow},
        {"flat-64x16.ogv", kv::flatClip(64, 16, {kv::fixtureColours()[2]}, 2)},
        {"lighthouse-48x32.ogv", kv::lighthouseClip(48, 32, 6)},
    };
    for (const auto& movie : movies) {
        // Works like the sounds: an empty result means that the encoder failed, and the seed is
        // reported instead of stored.
        const std::vector<uint8_t> bytes = kv::encodeTheora(movie.clip);
        if (bytes.empty())
            seeds.missing("theora_movie", movie.name);
        else
            seeds.write("theora_movie", movie.name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
}

// Scene data, light sets and sky data: their text sources, and the compiled
// files that kvscene's writer makes of them.
void sceneData(SeedFolder& seeds)
{
    // The first text mixes separators (spaces, commas, an equals sign) and sets every section, the
    // second gives a single line, and the third is empty.
    const struct {
        const char* name;
        const char* text;
    } lightSets[] = {
        {"harbour", "exterior\n  ambient = 128, 64 32\n  diffuse 255 240 200\n  specular 40 40 40\n"
                    "  env 255 255 255\n  global 10 10 20\n  main 255 250 230\n"
                    "interior\n  ambient 60 60 80\n  diffuse 200 200 180\n"
                    "shadow\n  power 1.5\n  density 12\n  length 3,5\n  color 20 20 40\n  soft 1.5\n"},
        {"plain", "exterior\nambient 10,20,30 40 50\n"},
        {"empty", ""},
    };
    for (const auto& set : lightSets) {
        // The text is stored before it is compiled, so it remains a seed for the source parser
        // even if no compiled file comes of it.
        seeds.write("light_set_source", std::string(set.name) + ".txt", set.text);
        kv::SceneSourceResult compiled = kv::compileLightSetSource(set.text, set.name);
        // Only the written flag is asked here and for the skies, not the list of problems as for
        // the scenes below. A text that raises a problem but still compiles therefore stays a seed
        // of the file reader.
        if (!compiled.written)
            seeds.missing("light_set_file", set.name);
        else
            seeds.write("light_set_file", std::string(set.name) + ".ls", compiled.bytes);
    }
    const struct {
        const char* name;
        const char* text;
    } skies[] = {
        {"lighthouse", "[morning]\n(clear)\nskycolor 180 150 150\nfogtime 80, 1500\ndepth 0, -0.2, 4, 5, 0.5\n"
                       "bloom 0.6, 1, 1\n(fog)\nskyfog 0.01\nfogtime 20, 400\n"
                       "[day]\n(clear)\nskycolor 255 255 255\nhorizontcolor 216 216 216\ncloudsspeed 0.02\n"
                       "[evening]\n(clouds)\ncloudscolor 150 120 120\nstarscolor 150 150 170\n"
                       "[nighttime]\n(rain)\nskycolor 0 0 10\nfogtime 50, 800\n"},
        {"short", "[day]\n(clear)\nfogtime 100\n"},
        {"empty", ""},
    };
    for (const auto& sky : skies) {
        seeds.write("sky_source", std::string(sky.name) + ".txt", sky.text);
        kv::SceneSourceResult compiled = kv::compileSkySource(sky.text, sky.name);
        if (!compiled.written)
            seeds.missing("sky_file", sky.name);
        else
            seeds.write("sky_file", std::string(sky.name) + ".sky", compiled.bytes);
    }
    // These texts serve only as input: the compiled file is the seed. They must compile without a
    // single problem, so an edit that the compiler complains about shows up as a missing seed.
    const struct {
        const char* name;
        const char* text;
    } scenes[] = {
        {"lighthouse", "scene lighthouse\nmodel cube cube 0 0 0\nmodel sea sea 0 0 0\nsprite screen screen 0 0 0\n"},
        {"empty", "scene empty\n"},
        {"cove", "scene cove\nmodel cube cube 0 0 0\npose Point view 0 1.5 4\npose Trigger door 1 0 -2\n"
                 "pose Model keeper 2.5 0 0.75\npose Camera overlook 0 3 6\npose Particle smoke 0 2 0\n"
                 "pose Light lamp 0 0.25 0\npose Volume shallows -1 0 -1\n"},
        {"lit", "scene lit\nmodel lamp lamp 1 0.25 0\nlight point lamp\ndiffuse 1 0.8 0.5\nat 1 1 0\nradius 2\n"
                "ranged\nlightsets lit_default lit_default lit_default lit_default\ntexture lamp-glow\n"
                "light direct shadow_sun\ntilt -60\nradius 4\ndistance 20\ntexture sun-mask sun-falloff\n"
                "mode hollywood\nmaterial exterior\npose Point view 0 1.5 4\n"},
    };
    for (const auto& scene : scenes) {
        kv::SceneSourceResult compiled = kv::compileSceneSource(scene.text);
        if (!compiled.written || !compiled.problems.empty())
            seeds.missing("scene_data_file", scene.name);
        else
            seeds.write("scene_data_file", std::string(scene.name) + ".ms4", compiled.bytes);
    }
    // A placed model with properties of every kind: texture set, light sets
    // and an animation rule.
    kv::KvSceneDataInstance boat;
    boat.name = kv::makeShortName("harbour");
    // The references to the record and its rule point into vectors of the instance. They stay
    // valid because nothing more is appended to either vector afterwards; add another model only
    // once this one is complete.
    kv::SceneModelRecord& record = boat.models.emplace_back();
    record.name = kv::makeShortName("boat");
    record.modelName = kv::makeShortName("rowboat");
    record.properties.textureSet = 2;
    record.properties.lightRules[0] = kv::makeShortName("dawn");
    kv::ModelAnimationRule& rule = record.properties.rules.emplace_back();
    rule.id = kv::makeShortName("idle");
    rule.animations.push_back({kv::makeShortName("rock"), 0x5u, 0.75f});
    kv::MemoryStream bytes;
    // This instance is built from structures and goes straight to the writer, without the text
    // compiler. The writer returns true on success.
    if (!kv::writeSceneFile(boat, bytes))
        seeds.missing("scene_data_file", "harbour");
    else
        seeds.write("scene_data_file", "harbour.ms4", bytes);
}

// Waypoint poses: a source of every kind, printed by the engine's pose
// writer, and the binary records kvscene's writer makes of it; one source
// and record file of all kinds and one of each kind; the waypoint set
// kvscene compiles of all kinds, and an empty set.
void poseRecords(SeedFolder& seeds)
{
    // One pose of each kind is kept in a list, which is used first as a whole and then taken
    // apart.
    std::vector<std::unique_ptr<kv::KvPose>> poses;
    for (int32_t kind = 0; kind < kv::KVPOSE_KIND_COUNT; ++kind) {
        // The result is used at once, so create() has to know every kind below the count. A new
        // kind gets its seeds from this loop without further changes here.
        std::unique_ptr<kv::KvPose> pose = kv::KvPose::create(kind);
        pose->setName(std::string(kv::poseKindName(kind)) + "#1");
        pose->pose = kv::PoseMatrix::translation({1.0f, 0.5f, -2.0f});
        (void)pose->setSize({0.5f, 2.0f, 1.0f});
        (void)pose->setObjectName(kind == kv::KVPOSE_MODEL ? "$villager" : "-smoke", false);
        (void)pose->setAnimation("chr_villager.stay", false);
        // The fields shared by all kinds are set above; these casts give null for the other kinds,
        // so each block fills only the extra data of its own.
        if (auto* model = dynamic_cast<kv::KvPose_Model*>(pose.get()))
            model->trajectory.points = {{0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}};
        if (auto* volume = dynamic_cast<kv::KvPose_Volume*>(pose.get()))
            volume->points.points = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}};
        if (auto* camera = dynamic_cast<kv::KvPose_Camera*>(pose.get())) {
            // Replaces the name with "#1" that was set above, so the camera alone has a name with
            // a dot.
            camera->setName("pier.line");
            camera->limits[kv::CAMERA_LIMIT_LEFT].bytes[0] = 0x40;
            camera->pose2 = kv::PoseMatrix::identity();
        }
        poses.push_back(std::move(pose));
    }
    std::string allSource;
    // Prints the poses as text, stores it, and compiles that same text into the binary record, so
    // the two seeds describe the same poses. When printing fails both are reported, as there is
    // nothing to compile.
    const auto writeBoth = [&seeds, &allSource](const std::vector<std::unique_ptr<kv::KvPose>>& set,
                                                const std::string& name) {
        kv::MemoryStream text;
        if (!kv::printPoseSource(set, text)) {
            seeds.missing("pose_text", name);
            seeds.missing("pose_record", name);
            return;
        }
        const std::string source(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(text.size()));
        seeds.write("pose_text", name + ".txt", source);
        // Keeps the full text for the waypoint set below, which is compiled from it and not
        // printed again.
        if (name == "all")
            allSource = source;
        kv::SceneSourceResult compiled = kv::compilePoseSource(source, name);
        if (!compiled.written || !compiled.problems.empty())
            seeds.missing("pose_record", name);
        else
            seeds.write("pose_record", name + ".bin", compiled.bytes);
    };
    // This has to come before the waypoint sets, which need allSource, and before the last loop,
    // which moves the poses out of the list and leaves null pointers.
    writeBoth(poses, "all");
    // The waypoint set of every kind, as kvscene compiles it, and an empty one.
    for (const auto& [name, source] : {std::pair<std::string, std::string>{"all", allSource}, {"empty", ""}}) {
        kv::SceneSourceResult set = kv::compileWaypointSource(source, name);
        if (!set.written || !set.problems.empty())
            seeds.missing("waypoint_file", name);
        else
            seeds.write("waypoint_file", name + ".wp", set.bytes);
    }
    for (std::unique_ptr<kv::KvPose>& pose : poses) {
        std::vector<std::unique_ptr<kv::KvPose>> one;
        // The name is read before the pose is moved into its own list; after the move the pointer
        // is null and kind() could not be called.
        const std::string name(kv::poseKindName(pose->kind()));
        one.push_back(std::move(pose));
        writeBoth(one, name);
    }
}

// Sprite models as kvscene writes them from its plain description: one with
// every field, and one without elements.
void spriteModels(SeedFolder& seeds)
{
    // The first description uses each kind of line across three elements, among them one with
    // negative coordinates and one with flags only. The empty one stands for a model without
    // elements.
    const std::pair<const char*, const char*> plains[] = {
        {"chart", "element background chart-paper\n place 0 0 640 480\nelement bg-sky chart-sky\n place -5 -6 -7 -8\n"
                  " depth 0.25\n animated\n has-alpha\nelement door\n flags 4\n"},
        {"empty", ""},
    };
    for (const auto& [name, plain] : plains) {
        kv::SceneSourceResult model = kv::compilePlainSprite(plain);
        // Written bytes alone are not enough: any problem in the description also drops the seed,
        // so a line that the compiler no longer accepts is noticed here.
        if (!model.written || !model.problems.empty())
            seeds.missing("sprite_file", name);
        else
            seeds.write("sprite_file", std::string(name) + ".sprite", model.bytes);
    }
}

// Particle effects as kvscene writes them from its plain description: a
// layer of every line, a billboard, and an effect without layers.
void particleEffects(SeedFolder& seeds)
{
    // The smoke effect carries two layers, one with nearly all settings and one with only a shape.
    // The other two show the billboard type and an effect of just a name.
    const std::pair<const char*, const char*> plains[] = {
        {"smoke", "effect lighthouse_smoke\ntype system\nsound amb_smoke\nlayer smoke\n"
                  " shape box -0.1 0 -0.1 0.1 0.1 0.1\n offset 0 0.5 0\n jitter 0.05 0 0.05\n period 2 0.5\n loop\n"
                  " gravity -0.2\n drag 1.5 3\n frame-rate 4 8\n frame-mode rate\n rotation-offset -1 1\n"
                  " colour 0.5 0.6 0.7 0.8\n modes 1 2 5\n max-points 200\n replace oldest\n"
                  " kill-box -1 -1 -1 1 1 1\n frames 4 0.25\n columns 2 0.5\n random-flip-h\n world-points\n"
                  " emission-a 0 0 1 20\n life-a 2\n life-b 3\n alpha 0 0 0.2 0.6 1 0\n"
                  " material diffuse smoke_puff\n material lightmap soot\nlayer glow\n shape sphere 0.5 1.5\n"},
        {"billboard", "effect lamp_glow\ntype billboard\nlayer glow\n camera-offset -0.25\n"
                      " material diffuse glow\n"},
        {"empty", "effect quiet\n"},
    };
    for (const auto& [name, plain] : plains) {
        kv::SceneSourceResult effect = kv::compilePlainEffect(plain);
        if (!effect.written || !effect.problems.empty())
            seeds.missing("effect_file", name);
        else
            seeds.write("effect_file", std::string(name) + ".effect", effect.bytes);
    }
}

// Light records: a point and a direct light of every field, as kvscene
// writes them from its plain description, together and one by one.
void lightRecords(SeedFolder& seeds)
{
    const std::pair<const char*, const char*> sources[] = {
        {"point", "light point shadow_lamp\ndiffuse 1 0.8 0.5\nat 0 2.5 0\nradius 2\nranged\nbone hand\n"
                  "offset 0 0.1 0\nlightsets dawn noon dusk night\nmaterial interior\ntexture glow\n"},
        {"direct", "light direct fill_sun\ndiffuse 0.9 0.9 1\nat 0 20 0\ntilt 90\nturn 30\nradius 5\n"
                   "distance 40\nhidden\nmode hollywood\ntexture mask falloff\n"},
    };
    std::string all;
    for (const auto& [name, source] : sources) {
        // The sources are joined before either is compiled, so the combined text is whole even if
        // one fails by itself. Each ends with a newline, without which the second "light" line
        // would run on from the last line of the first.
        all += source;
        kv::SceneSourceResult one = kv::compilePlainLights(source);
        if (!one.written || !one.problems.empty())
            seeds.missing("light_record", name);
        else
            seeds.write("light_record", std::string(name) + ".bin", one.bytes);
    }
    // Compiles both lights in one go, which gives a file with two records in a row where the
    // others have one.
    kv::SceneSourceResult both = kv::compilePlainLights(all);
    if (!both.written || !both.problems.empty())
        seeds.missing("light_record", "all");
    else
        seeds.write("light_record", "all.bin", both.bytes);
}

} // namespace

// Rain maps as kvscene writes them from its descriptions (a rock with a
// roofed tower and the sea, the densest sampling, an empty map) and as the
// engine's writers make them.
void rainMaps(SeedFolder& seeds)
{
    const std::pair<const char*, const char*> plains[] = {
        {"rock", "samples 2\norigin -5 0.5 -5\ncells 2 2\nground 0.5\nbox 2 3 4 5 6\nhole 10 -5 15 15\n"
                 "intensity 1.5\ndrop-colour 0.5 0.6 0.7\nripple-texture ripple\n"},
        {"dense", "samples 12\ncells 1 1\nground 1\nhole 0 0 9 10\n"},
        {"empty", "cells 0 0\n"},
    };
    for (const auto& [name, plain] : plains) {
        // One description yields two files, a header and its data, which are seeds of two
        // different targets. They share a base name, as in rock.rain and rock.raindata, so the
        // pair can be recognised.
        kv::RainSourceResult rain = kv::compilePlainRain(plain, name);
        if (!rain.written || !rain.problems.empty()) {
            seeds.missing("rain_header", name);
            continue;
        }
        seeds.write("rain_header", std::string(name) + ".rain", rain.header);
        seeds.write("rain_data", std::string(name) + ".raindata", rain.data);
    }
    // These two come from separate writer functions and not from a description, and they share the
    // name lighthouse.
    seeds.record("rain_header", "lighthouse.rain", kv::fuzz::writeRainHeaderSeed);
    seeds.record("rain_data", "lighthouse.raindata", kv::fuzz::writeRainDataSeed);
}

// Runs the builders one after another into one SeedFolder. They don't use each other's seeds, but
// three of them share the scratch folder and so must not run at the same time. Returns 0 when
// every seed was made, 1 when one failed and 2 for wrong arguments.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("Usage: fuzzseeds <sample-game-folder> <output-folder>\n", stderr);
        return 2;
    }
    // Has a name so that it lives until main returns; an unnamed object would be destroyed at the
    // end of this line.
    const kv::ScopedLogger log;
    // Give this folder without a slash at the end. The template folder is found by dropping two
    // path parts: engine/samples/demo leads to engine/shaders, but with a final slash the first
    // step removes only the slash and the result is engine/samples/shaders.
    const std::filesystem::path sample = argv[1];
    const std::filesystem::path output = argv[2];
    SeedFolder seeds(output);
    // The scratch folder lies inside the output folder. This call empties it before use, and the
    // two shader steps remove it when they are done, so it is not left among the target folders.
    samplePackage(seeds, sample, output / ".scratch");
    // The engine's shader templates lie two folders above the sample game's.
    const std::filesystem::path templates = sample.parent_path().parent_path() / "shaders";
    sampleShaderPackage(seeds, templates, output / ".scratch");
    fontHeaders(seeds);
    packedBlocks(seeds);
    rulesAndSettings(seeds);
    savedRecords(seeds);
    sampleSave(seeds);
    saveFiles(seeds);
    shaders(seeds, templates, output / ".scratch");
    images(seeds);
    ddsFiles(seeds);
    meshChunks(seeds, sample / "meshes");
    materials(seeds, sample / "meshes");
    sounds(seeds);
    movies(seeds);
    sceneData(seeds);
    poseRecords(seeds);
    spriteModels(seeds);
    lightRecords(seeds);
    particleEffects(seeds);
    rainMaps(seeds);
    // A failed run still leaves the seeds that could be made; only the exit code and the messages
    // on stderr tell that some are missing.
    return seeds.failed() ? 1 : 0;
}
