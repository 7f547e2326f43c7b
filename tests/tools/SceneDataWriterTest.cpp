// kvscene and its writer: compiled light sets and sky data read back through
// the engine's own readers as the values their sources give, and a source
// with problems or a failed write never leaves a broken file behind.
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/LightSetSource.h"
#include "core/resource/kinds/SkySource.h"
#include "kvscene/SceneDataWriter.h"
#include "platform/process/Process.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Compiles light set and sky texts, reads the bytes back with the engine's readers and compares
// them with the same text parsed directly. The two constants here feed both the in-memory tests
// and the runs of the kvscene program, so expected numbers such as 1.5 for the shadow's soft value
// come from them. The failure tests look at the target file instead: it must not appear, or must
// keep its old content. The last test turns to the sample's own sources and also searches the sky
// text itself.
const char* const SCENE_WRITER_LIGHTS = "exterior\n  ambient = 128, 64 32\n  main 255 250 230\n"
                                   "interior\n  diffuse 200 200 180\n"
                                   "shadow\n  power 1.5\n  density 12\n  color 20 20 40\n  soft 1.5\n";
// Only morning with clear and nighttime with rain are given, so comparing every record also covers
// the parts the text leaves out.
const char* const SCENE_WRITER_SKY = "[morning]\n(clear)\nskycolor 180 150 150\nfogtime 80, 1500\n"
                                "depth 0, -0.2, 4, 5, 0.5\nbloom 0.6, 1, 1\n"
                                "[nighttime]\n(rain)\nskycolor 0 0 10\ncloudsspeed 0.05\n";

// Binary mode keeps the line endings as they are stored. A file that can't be opened gives an
// empty string and no error, so a caller has to notice that itself.
std::string sceneWriterFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SceneDataWriter, LightSetsReadBackAsTheirSourcesGiveThem)
{
    ScopedLogger log;
    SceneSourceResult compiled = compileLightSetSource(SCENE_WRITER_LIGHTS, "harbour");
    ASSERT_TRUE(compiled.written);
    EXPECT_TRUE(compiled.problems.empty());
    // Reading starts at the stream's current position, so the compiled bytes are rewound first.
    compiled.bytes.setPosition(0);
    LightSet read("other");
    ASSERT_TRUE(LightSetLibrary::readCompiled(compiled.bytes, read, "harbour.ls")) << log->lastText();
    LightSet expected = parseLightSetSource(SCENE_WRITER_LIGHTS, "harbour");
    // A set read from compiled bytes carries this flag, so the parsed one gets it too before the
    // two are compared whole.
    expected.flags |= LightSet::FLAG_COMPILED;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.shadowSoft, 1.5f);
}

TEST(SceneDataWriter, SkiesReadBackAsTheirSourcesGiveThem)
{
    ScopedLogger log;
    SceneSourceResult compiled = compileSkySource(SCENE_WRITER_SKY, "harbour");
    ASSERT_TRUE(compiled.written);
    EXPECT_TRUE(compiled.problems.empty());
    // A compiled sky has one fixed size however few parts its text gives, and create returns that
    // same number once it has read them.
    EXPECT_EQ(compiled.bytes.size(), KvSkyDataInstance::FILE_SIZE);
    compiled.bytes.setPosition(0);
    std::unique_ptr<KvSkyDataInstance> read;
    ASSERT_EQ(KvSkyDataInstance::create(compiled.bytes, read), KvSkyDataInstance::FILE_SIZE);
    // The parser fills in an existing sky, so the expected one starts from the defaults and the
    // text is laid over them.
    KvSkyDataInstance expected = defaultSkyData();
    parseSkySource(SCENE_WRITER_SKY, "harbour", expected);
    EXPECT_EQ(read->records, expected.records);
    // Time comes first and weather second here, while the problem texts below print them the other
    // way round, as in (fog:day).
    EXPECT_EQ(read->record(SKY_NIGHTTIME, SKY_RAIN).cloudsSpeed, 0.05f);

    const SceneSourceResult shortList = compileSkySource("[day]\n(fog)\nfogtime 10\n", "harbour");
    // The list is compared whole: the one fogtime line, with a single value where two are needed,
    // is expected to be reported twice.
    EXPECT_EQ(shortList.problems, (std::vector<std::string> {"Sky [harbour]: Expected 2 arg for [fogtime] (fog:day)",
                                                             "Sky [harbour]: Expected 2 arg for [fogtime] (fog:day)"}));
}

TEST(SceneDataWriter, AFailedWriteLeavesNoFile)
{
    ScopedLogger log;
    test::TempDir dir;
    SceneSourceResult compiled = compileLightSetSource(SCENE_WRITER_LIGHTS, "harbour");
    std::string error;
    // Nothing creates missing-folder, and the writer doesn't either, so the file can't be opened.
    const std::string target = dir.file("missing-folder/harbour.ls");
    EXPECT_FALSE(writeSceneDataFile(compiled.bytes, target, error));
    // A find from the end limited to position 0 matches only at the start, so whatever follows the
    // path in the message is left open.
    EXPECT_EQ(error.rfind("can't write [" + target + "]", 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(SceneDataWriter, TheCommandWritesWhatTheEngineReads)
{
    ScopedLogger log;
    test::TempDir dir;
    dir.write("lights.txt", SCENE_WRITER_LIGHTS);
    dir.write("sky.txt", SCENE_WRITER_SKY);
    dir.write("short.txt", "[day]\n(clear)\nfogtime 10\n");
    dir.write("kept.sky", "the sky that shipped");
    // The two command words go through unchanged and any other argument becomes a path in the
    // temporary folder, so no test file can be called just lightset or sky. The result is the
    // program's exit code, and what it prints lands in output.txt.
    const auto run = [&dir](const std::vector<std::string>& arguments) {
        std::vector<std::string> paths;
        for (const std::string& argument : arguments)
            paths.push_back(argument == "lightset" || argument == "sky" ? argument : dir.file(argument));
        return platform::runProgram(KVSCENE_PATH, paths, dir.file("output.txt"));
    };

    ASSERT_EQ(run({"lightset", "lights.txt", "harbour_default.ls"}), 0) << dir.read("output.txt");
    MemoryStream lights = test::memoryStreamOf(dir.read("harbour_default.ls"));
    LightSet set;
    ASSERT_TRUE(LightSetLibrary::readCompiled(lights, set, "harbour_default.ls"));
    // The set is named after its file without the ending: harbour_default.ls gives
    // harbour_default.
    EXPECT_EQ(set.nameView(), "harbour_default");
    EXPECT_EQ(set.shadowDensity, 12.0f);

    ASSERT_EQ(run({"sky", "sky.txt", "harbour.sky"}), 0) << dir.read("output.txt");
    MemoryStream sky = test::memoryStreamOf(dir.read("harbour.sky"));
    std::unique_ptr<KvSkyDataInstance> read;
    ASSERT_EQ(KvSkyDataInstance::create(sky, read), KvSkyDataInstance::FILE_SIZE);
    EXPECT_EQ(read->record(SKY_MORNING, SKY_CLEAR).fogNear, 80.0f);

    // A source with problems names each and writes nothing over what was there.
    EXPECT_EQ(run({"sky", "short.txt", "kept.sky"}), 1);
    // The sky in the message is called kept, after the output file, and not short, after the
    // source.
    EXPECT_NE(dir.read("output.txt").find("Sky [kept]: Expected 2 arg for [fogtime] (clear:day)"), std::string::npos)
        << dir.read("output.txt");
    EXPECT_EQ(dir.read("kept.sky"), "the sky that shipped");
    EXPECT_EQ(run({"sky", "absent.txt", "absent.sky"}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.sky")));
}

// The sample's scene sources compile without a problem, and every part of
// the sky states its own keys, so no part borrows from the next.
TEST(SceneDataWriter, TheSampleSourcesCompileWithoutProblems)
{
    ScopedLogger log;
    const std::string folder = std::string(KV_SAMPLES_DIR) + "/demo/";
    for (const char* name : {"lighthouse_default", "lighthouse_default-ffp"}) {
        SCOPED_TRACE(name);
        const std::string text = sceneWriterFileText(folder + "lighting/" + name + ".txt");
        ASSERT_FALSE(text.empty());
        const SceneSourceResult compiled = compileLightSetSource(text, name);
        EXPECT_TRUE(compiled.written);
        EXPECT_TRUE(compiled.problems.empty());
        // A text whose lines had no effect would equal a fresh set of the same name.
        EXPECT_NE(parseLightSetSource(text, name), LightSet(name)) << "the source sets its values";
    }
    const std::string sky = sceneWriterFileText(folder + "sky/lighthouse.txt");
    const SceneSourceResult compiled = compileSkySource(sky, "lighthouse");
    EXPECT_TRUE(compiled.written);
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    const std::vector<std::string> keys = {"skycolor", "horizontcolor", "cloudscolor", "starscolor", "cloudsspeed",
                                           "skyfog", "fogtime", "depth", "bloom"};
    for (const char* time : {"[morning]", "[day]", "[evening]", "[nighttime]"}) {
        for (const char* weather : {"(clear)", "(clouds)", "(rain)", "(fog)"}) {
            // The weather is searched from its time heading onwards, since each weather name
            // occurs under all four times.
            const size_t part = sky.find(weather, sky.find(time));
            ASSERT_NE(part, std::string::npos) << time << weather;
            // The part ends at the next opening bracket of either kind; searching from part + 1
            // skips its own. The last part has no bracket after it and runs to the end of the
            // text. A bracket inside a part would cut it short.
            const size_t end = sky.find_first_of("([", part + 1);
            const std::string body = sky.substr(part, end == std::string::npos ? std::string::npos : end - part);
            // The line break before and the space after make sure that the key opens a line and is
            // a whole word.
            for (const std::string& key : keys)
                EXPECT_NE(body.find("\n" + key + " "), std::string::npos) << time << weather << " " << key;
        }
    }
}

} // namespace
} // namespace kv
