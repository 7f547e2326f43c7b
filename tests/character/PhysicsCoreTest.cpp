// The physics core without an engine: its entry points answer that there is
// none, its surfaces hold only "default", its settings, and the surface
// source, its compile that never writes, and the compiled layout.
#include "character/PhysicsGame.h"

#include "character/PhysicsCore.h"
#include "character/PhysicsModelDataManager.h"
#include "character/PhysicsSurface.h"
#include "character/SurfaceDataManager.h"
#include "character/SurfaceSource.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "platform/fs/FileSystem.h"
#include "support/LoggedTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace kv::test {
namespace {

// Checks the physics core, its settings and its surface data where no engine stands behind them.
// The fixture starts a packed game folder and gives its context to the core. Settings go from ini
// text through a stream into one shared settings object; surfaces go from a text file through the
// importer into a PhysicsSurface, which can then be written as a packed block. Many checks compare
// whole lists of log messages, so the log is cleared between the calls they compare.
class PhysicsCoreTest : public ::testing::Test {
protected:
    // The context is null until start() builds it. A fatal failure here makes gtest skip the test
    // body, which dereferences that pointer.
    void SetUp() override { ASSERT_TRUE(game.start()); }

    PhysicsGame game;
};

TEST_F(PhysicsCoreTest, WithoutAnEngineItHoldsDescriptionsAndTheDefaultSurfaceOnly)
{
    PhysicsCore core(*game.context);
    // Initializing succeeds although the engine cannot be opened, so a false from openSDK() must
    // not be taken as a failed core.
    EXPECT_TRUE(core.initialize());
    EXPECT_FALSE(core.openSDK());
    EXPECT_EQ(core.sceneCount(), 0);
    // With no scene to hit, the cast gives back the length it was passed, here 12.5.
    EXPECT_FLOAT_EQ(PhysicsCore::castRay(12.5f, 0x93), 12.5f);

    const SurfaceDataManager& surfaces = core.surfaces();
    ASSERT_EQ(surfaces.count(), 1);
    const PhysicsSurface* surface = surfaces.find("default");
    // Comparing addresses shows that find() points at the stored surface and not at a copy.
    ASSERT_EQ(surface, &surfaces.at(0));
    EXPECT_EQ(surface->name, "default");
    EXPECT_FLOAT_EQ(surface->dynamicFriction, 1.0f);
    EXPECT_FLOAT_EQ(surface->staticFriction, 1.0f);
    EXPECT_FLOAT_EQ(surface->restitution, 0.0f);
    EXPECT_FLOAT_EQ(surface->anisotropyDirection.x, 1.0f);
    EXPECT_FLOAT_EQ(surface->anisotropyDirection.y, 0.0f);
    EXPECT_FLOAT_EQ(surface->anisotropyDirection.z, 0.0f);
    EXPECT_EQ(surface->flags, 0u);
    // Names are matched with their case, so the capital D finds nothing.
    EXPECT_EQ(surfaces.find("Default"), nullptr);
    EXPECT_EQ(surfaces.typeId(), 43);
    EXPECT_STREQ(surfaces.sourceExtension(), ".txt");
    EXPECT_STREQ(surfaces.compiledExtension(), ".mat");
    EXPECT_STREQ(surfaces.title(), "Physics surfaces DB");
    // Preloading reports success without adding a surface: the count is still 1 afterwards.
    EXPECT_TRUE(core.surfaces().preload());
    EXPECT_EQ(surfaces.count(), 1);

    EXPECT_STREQ(core.models().type().title, "physic model");
    EXPECT_STREQ(core.models().type().headerExtension, ".fh4");
    EXPECT_STREQ(core.models().type().dataExtension, ".fx4");
    // An entry has to exist first, or the count of 0 after releaseAll() would prove nothing.
    ASSERT_NE(core.models().findOrCreate("keeper", false), nullptr);
    core.releaseAll();
    EXPECT_EQ(core.models().count(), 0);

    // The default surface is not spared: releasing the surfaces leaves none at all, and
    // find("default") cannot be relied on after this.
    core.surfaces().releaseAll();
    EXPECT_EQ(core.surfaces().count(), 0);
}

TEST(PhysicsSettingsTest, ReadsTheCharacterBodyAndDebugKeys)
{
    // Rows with empty text fix the defaults. The slope angle is read in degrees and kept as its
    // cosine: 60 becomes 0.5 and 0 becomes 1, while the default 0.0871557 is the cosine of 85
    // degrees.
    const struct {
        const char* ini;
        std::function<float(const PhysicsSettings&)> field;
        float expected;
    } cases[] = {
        {"", [](const PhysicsSettings& s) { return s.chrSkinWidth; }, 0.05f},
        {"", [](const PhysicsSettings& s) { return s.chrStepHeight; }, 0.4f},
        {"", [](const PhysicsSettings& s) { return s.chrMinStep; }, 0.001f},
        {"", [](const PhysicsSettings& s) { return s.chrTeleportStepX; }, -0.002f},
        {"", [](const PhysicsSettings& s) { return s.chrTeleportStepZ; }, 0.0f},
        {"", [](const PhysicsSettings& s) { return s.chrSlopeCosine; }, 0.0871557f},
        {"", [](const PhysicsSettings& s) { return s.controllerSkinMultiplier; }, 1.0f},
        {"[physics]\nchr_slope_angle=60\n", [](const PhysicsSettings& s) { return s.chrSlopeCosine; }, 0.5f},
        {"[physics]\nchr_slope_angle=0\n", [](const PhysicsSettings& s) { return s.chrSlopeCosine; }, 1.0f},
        {"[physics]\nchr_step_height=0.25\n", [](const PhysicsSettings& s) { return s.chrStepHeight; }, 0.25f},
        {"[physics]\nchr_teleport_step.y=0.5\n", [](const PhysicsSettings& s) { return s.chrTeleportStepY; }, 0.5f},
        {"[controller]\ncontroller_skin_multiplier=2.5\n",
         [](const PhysicsSettings& s) { return s.controllerSkinMultiplier; }, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        IniConfig settings;
        MemoryStream text;
        // Writing leaves the stream at its end, so it is rewound before parsing. For the empty
        // text both lengths are 0, and parsing must still succeed.
        ASSERT_EQ(text.write(c.ini, static_cast<int32_t>(std::strlen(c.ini))), static_cast<int32_t>(std::strlen(c.ini)));
        (void)text.setPosition(0);
        ASSERT_GE(settings.parse(text, false), 0);
        // The settings are one object shared by the whole process. Without this reset a value from
        // an earlier row, such as the step height 0.25, would still be there when a later row is
        // read.
        physicsSettings() = {};
        PhysicsCore::readSettings(settings);
        PhysicsCore::readDebugSettings(settings);
        // The tolerance leaves room for the rounding of a computed cosine, which need not be
        // exactly 0.5 for 60 degrees.
        EXPECT_NEAR(c.field(physicsSettings()), c.expected, 1e-5f);
    }
    IniConfig named;
    MemoryStream text;
    const std::string ini = "[debug]\ndebug_physics_model_name=keeper_body\n";
    ASSERT_EQ(text.write(ini.data(), static_cast<int32_t>(ini.size())), static_cast<int32_t>(ini.size()));
    (void)text.setPosition(0);
    ASSERT_GE(named.parse(text, false), 0);
    // readSettings() is not called here, which shows that the model name comes from the debug
    // reader alone.
    PhysicsCore::readDebugSettings(named);
    EXPECT_EQ(physicsSettings().debugPhysicsModelName, "keeper_body");
    // Puts the defaults back so that the name does not reach tests that run later in the same
    // process.
    physicsSettings() = {};
}

// A whole source, one line per value, spring and anisotropy on.
std::vector<std::string> fullSource()
{
    return {"[surface]",
            "name=whatever",
            "dynamicFriction=0.5",
            "staticFriction=0.75",
            "Restitution=0.25",
            "restitution=max",
            "friction=multiply",
            "Spring=true",
            "spring_spring=10",
            "spring_damper=2",
            "spring_value=0.5",
            "Anysotropic=true",
            "dynamicFrictionV=0.125",
            "staticFrictionV=0.375",
            "dirOfAnysotropyX=0",
            "dirOfAnysotropyY=0",
            "dirOfAnysotropyZ=1"};
}

// Gives each test its own folder and log. The file name is fixed because the importer takes the
// surface name from it.
class SurfaceSourceTest : public ::testing::Test {
protected:
    // The source as a file named sand.txt, lines joined with CR LF.
    bool import(const std::vector<std::string>& lines, PhysicsSurface& surface, const std::string& extra = {})
    {
        std::string text;
        // The extra text follows each line, not just the last, so blank lines can be strewn
        // through the whole source.
        for (const std::string& line : lines)
            text += line + "\r\n" + extra;
        dir.write("surfaces/sand.txt", text);
        // Leaves in the log just what the import below reports, even when a test imports many
        // times.
        log->clear();
        return importSurfaceSource(dir.file("surfaces/sand.txt"), surface);
    }

    TempDir dir;
    ScopedLogger log;
};

TEST_F(SurfaceSourceTest, AWholeSourceFillsEveryValueAndTheNameComesFromTheFile)
{
    // The surface starts as "given" and the source says "whatever"; the result must be neither,
    // but the file name without its extension.
    PhysicsSurface surface = PhysicsSurface::named("given");
    // Blank lines and lines of spaces do not count.
    ASSERT_TRUE(import(fullSource(), surface, "   \r\n\r\n"));
    EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {});
    EXPECT_EQ(surface.name, "sand");
    EXPECT_FLOAT_EQ(surface.dynamicFriction, 0.5f);
    EXPECT_FLOAT_EQ(surface.staticFriction, 0.75f);
    EXPECT_FLOAT_EQ(surface.restitution, 0.25f);
    // Restitution comes before friction in the source. The two modes differ, so swapping them
    // would fail here.
    EXPECT_EQ(surface.restitutionCombine, COMBINE_MAX);
    EXPECT_EQ(surface.frictionCombine, COMBINE_MULTIPLY);
    EXPECT_EQ(surface.flags, PhysicsSurface::SURFACE_SPRING | PhysicsSurface::SURFACE_ANISOTROPIC);
    EXPECT_FLOAT_EQ(surface.spring, 10.0f);
    EXPECT_FLOAT_EQ(surface.damper, 2.0f);
    EXPECT_FLOAT_EQ(surface.targetValue, 0.5f);
    EXPECT_FLOAT_EQ(surface.dynamicFrictionV, 0.125f);
    EXPECT_FLOAT_EQ(surface.staticFrictionV, 0.375f);
    // The default direction points along x, so 0 here and 1 in z show that the three direction
    // lines replaced it.
    EXPECT_FLOAT_EQ(surface.anisotropyDirection.x, 0.0f);
    EXPECT_FLOAT_EQ(surface.anisotropyDirection.z, 1.0f);
}

TEST_F(SurfaceSourceTest, LinesReadOrFailWithTheirMessages)
{
    // Each row edits the sound source and states whether it still loads. A refused source logs one
    // message and no more, so reading ends at the first bad line. The message quotes the line as
    // it stands, or nothing between the brackets when the source is too short.
    const struct {
        const char* what;
        std::function<void(std::vector<std::string>&)> change;
        bool loads;
        std::string message;
        std::function<bool(const PhysicsSurface&)> holds;
    } cases[] = {
        {"Spring false with lines 9 to 11 lacking '='",
         [](auto& l) {
             l[7] = "Spring=false";
             l[8] = "spring_spring 10";
             l[9] = "x";
             l[10] = "y";
         },
         true, "", [](const PhysicsSurface& s) { return s.flags == PhysicsSurface::SURFACE_ANISOTROPIC && s.spring == 0; }},
        {"a space before true", [](auto& l) { l[7] = "Spring= true"; }, false,
         "Can`t read spring status from line [Spring= true]", nullptr},
        {"Spring without '='", [](auto& l) { l[7] = "Spring true"; }, false,
         "Can`t read spring status from line [Spring true]", nullptr},
        {"a space before a number", [](auto& l) { l[2] = "dynamicFriction= 0.5"; }, true, "",
         [](const PhysicsSurface& s) { return s.dynamicFriction == 0.5f; }},
        {"text that is no number reads 0", [](auto& l) { l[3] = "staticFriction=rough"; }, true, "",
         [](const PhysicsSurface& s) { return s.staticFriction == 0.0f; }},
        {"an unknown combine word keeps average", [](auto& l) { l[6] = "friction=sum"; }, true, "",
         [](const PhysicsSurface& s) { return s.frictionCombine == COMBINE_AVERAGE && s.restitutionCombine == COMBINE_MAX; }},
        {"keys are not compared", [](auto& l) { l[2] = "anything=0.25"; }, true, "",
         [](const PhysicsSurface& s) { return s.dynamicFriction == 0.25f; }},
        {"Anysotropic false keeps the direction",
         [](auto& l) {
             // The switch turns off the parsing of the values after it: the 7 is ignored and the
             // direction keeps its default of 1 in x and 0 in z.
             l[11] = "Anysotropic=false";
             l[16] = "dirOfAnysotropyZ=7";
         },
         true, "", [](const PhysicsSurface& s) { return s.anisotropyDirection.x == 1.0f && s.anisotropyDirection.z == 0.0f; }},
        {"line 2 without '='", [](auto& l) { l[1] = "name"; }, false, "Can`t read surface name from line [name]", nullptr},
        {"line 3 without '='", [](auto& l) { l[2] = "dynamicFriction"; }, false,
         "Can`t read dynamic friction from line [dynamicFriction]", nullptr},
        {"line 5 without '='", [](auto& l) { l[4] = "R"; }, false, "Can`t restitution from line [R]", nullptr},
        {"line 6 without '='", [](auto& l) { l[5] = "max"; }, false,
         "Can`t read restitution combine mode from line [max]", nullptr},
        {"line 10 without '='", [](auto& l) { l[9] = "damper"; }, false,
         "Can`t read [spring_damper] from line [damper]", nullptr},
        {"Anysotropic yes", [](auto& l) { l[11] = "Anysotropic=yes"; }, false,
         "Can`t read [Anysotropic] from line [Anysotropic=yes]", nullptr},
        {"line 14 without '='", [](auto& l) { l[13] = "v"; }, false, "Can`t read [staticFrictionV] from line [v]", nullptr},
        {"line 16 without '='", [](auto& l) { l[15] = "y"; }, false, "Can`t read [dirOfAnysotropyY] from line [y]",
         nullptr},
        {"five lines", [](auto& l) { l.resize(5); }, false, "Can`t read restitution combine mode from line []", nullptr},
        {"no line 17 though it is not read",
         [](auto& l) {
             l[11] = "Anysotropic=false";
             l.resize(16);
         },
         false, "Can`t read [dirOfAnysotropyZ] from line []", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new source and a new surface for each row, so edits do not add up and the rows about
        // kept values start from the defaults.
        std::vector<std::string> lines = fullSource();
        c.change(lines);
        PhysicsSurface surface = PhysicsSurface::named("sand");
        EXPECT_EQ(import(lines, surface), c.loads);
        // An empty message stands for an empty log: a load that succeeds must also be silent.
        if (!c.message.empty()) {
            EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {c.message});
        } else {
            EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {});
        }
        // Rows without a check hold a null function, and calling an empty std::function throws.
        if (c.holds) {
            EXPECT_TRUE(c.holds(surface));
        }
    }
}

TEST_F(SurfaceSourceTest, AFileWithoutLinesCannotBeImported)
{
    PhysicsSurface surface;
    // Lines of spaces and empty lines do not count, so this file has no lines at all. It gets the
    // message for the whole file, with its path, and not one about a single line.
    EXPECT_FALSE(import({"   ", ""}, surface));
    EXPECT_EQ(loggedTexts(log.get()),
              std::vector<std::string> {"Can`t import surface [" + dir.file("surfaces/sand.txt") + "]"});
    // The next call bypasses the import helper, which would otherwise have cleared the log.
    log->clear();
    EXPECT_FALSE(importSurfaceSource(dir.file("missing.txt"), surface));
    EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {"Can`t import surface [" + dir.file("missing.txt") + "]"});
}

TEST_F(SurfaceSourceTest, CompilingRefusesToWriteAndLeavesAnExistingFileWhole)
{
    std::string source;
    for (const std::string& line : fullSource())
        source += line + "\n";
    dir.write("sand.txt", source);
    // The old content and its write time are the evidence that a failing compile does not touch a
    // target already there.
    dir.write("out/sand.mat", "compiled before");
    const int64_t before = platform::lastWriteTimeNs(dir.file("out/sand.mat"));
    // The game brings its own logger, and the messages of compile() are checked there and not in
    // the fixture's log.
    PhysicsGame game;
    ASSERT_TRUE(game.start());
    SurfaceDataManager surfaces(*game.context);

    // The rows fail at different stages. With a readable source and an existing folder, the
    // refusal comes when the stream is saved; with no folder the target fails earlier, so the save
    // message is absent; with no source the import fails and the good target does not matter.
    const struct {
        std::string source;
        std::string target;
        std::vector<std::string> messages;
    } cases[] = {
        {dir.file("sand.txt"), dir.file("out/sand.mat"),
         {"Stream save not possible in release exe",
          "Can't save physics surface to [" + dir.file("out/sand.mat") + "]: IO write error"}},
        {dir.file("sand.txt"), dir.file("out/new.mat"),
         {"Stream save not possible in release exe",
          "Can't save physics surface to [" + dir.file("out/new.mat") + "]: IO write error"}},
        {dir.file("sand.txt"), dir.file("nowhere/sand.mat"),
         {"Can't save physics surface to [" + dir.file("nowhere/sand.mat") + "]: IO error"}},
        {dir.file("missing.txt"), dir.file("out/sand.mat"),
         {"Can`t import surface [" + dir.file("missing.txt") + "]",
          "Can't compile physics surface [" + dir.file("missing.txt") + "]: Internal structure error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        game.log->clear();
        EXPECT_FALSE(surfaces.compile(c.source, c.target, "sand"));
        EXPECT_EQ(loggedTexts(game.log.get()), c.messages);
    }
    EXPECT_EQ(dir.read("out/sand.mat"), "compiled before");
    // Equal content alone would not reveal a file rewritten with the same bytes; the unchanged
    // write time does.
    EXPECT_EQ(platform::lastWriteTimeNs(dir.file("out/sand.mat")), before);
    EXPECT_FALSE(platform::fileExists(dir.file("out/new.mat")));
    // Compiling works on the files and does not add the surface to the manager.
    EXPECT_EQ(surfaces.count(), 1);
}

TEST(PhysicsSurfaceTest, TheCompiledFormIsAPackedBlockOfTheNameAndValues)
{
    PhysicsSurface surface = PhysicsSurface::named("sand");
    surface.dynamicFriction = 0.5f;
    surface.flags = PhysicsSurface::SURFACE_SPRING;
    // The two modes are given different values so that their places in the block, 37 and 41 past
    // the name, cannot be confused.
    surface.frictionCombine = COMBINE_MAX;
    surface.restitutionCombine = COMBINE_MIN;
    surface.targetValue = 3.0f;
    MemoryStream packed;
    ASSERT_GT(surface.writeCompiled(packed), 0);
    (void)packed.setPosition(0);
    MemoryStream body;
    // The block has to be unpacked first; the offsets below count within its contents.
    ASSERT_GT(body.readPacked(packed, -1, false), 0);
    const std::string bytes = contentsOf(body);
    // One length byte, the four letters of the name and fifteen fields of four bytes: 1 + 4 + 60 =
    // 65.
    ASSERT_EQ(bytes.size(), 61u + 4u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes.substr(1, 4), "sand");
    // The name shifts the fields to odd offsets, the first one to 5. Copying the bytes avoids
    // reading an integer from an unaligned address.
    const auto field = [&bytes](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    };
    // Takes the same four bytes as the bits of a float; a cast would convert the integer's value
    // instead.
    const auto real = [&field](size_t offset) {
        const uint32_t raw = field(offset);
        float value = 0;
        std::memcpy(&value, &raw, 4);
        return value;
    };
    // Length of the name. Offsets are written as for an empty name and moved by n, so another name
    // changes just this number and the size.
    const size_t n = 4;
    EXPECT_FLOAT_EQ(real(1 + n), 0.5f);
    EXPECT_FLOAT_EQ(real(5 + n), 1.0f);
    EXPECT_FLOAT_EQ(real(21 + n), 1.0f);
    EXPECT_EQ(field(33 + n), PhysicsSurface::SURFACE_SPRING);
    EXPECT_EQ(field(37 + n), static_cast<uint32_t>(COMBINE_MAX));
    EXPECT_EQ(field(41 + n), static_cast<uint32_t>(COMBINE_MIN));
    EXPECT_EQ(field(45 + n), 0u);
    // The last field: it starts at 57 + 4 = 61 and ends at 65, the end of the block.
    EXPECT_FLOAT_EQ(real(57 + n), 3.0f);
}

} // namespace
} // namespace kv::test
