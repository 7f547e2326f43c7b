// kvscene's plain light description: what each line sets on the light the
// engine reads back from the written records, and the lines it refuses.
#include "core/stream/MemoryStream.h"
#include "kvscene/PlainLightSource.h"
#include "scene/light/KvLightDirect.h"
#include "scene/light/KvLightPoint.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Plain text describing lights is compiled into binary records and read back through the engine's
// own loader, so the tests check the result as a scene would see it and not the compiler's inner
// state. The reader rewinds the stream and loads one light after another until the bytes run out,
// and stops at the first record that fails. A bad record therefore shows as a short list, which is
// why the caller checks the count before indexing. Refused texts are compared by their exact
// problem messages.
std::vector<std::unique_ptr<KvLight>> readAll(MemoryStream& bytes)
{
    (void)bytes.setPosition(0);
    std::vector<std::unique_ptr<KvLight>> lights;
    while (bytes.tell() < bytes.size()) {
        std::unique_ptr<KvLight> light;
        if (KvLight::load(bytes, light) < 0)
            break;
        lights.push_back(std::move(light));
    }
    return lights;
}

TEST(PlainLightSource, WrittenLightsReadBackWithEveryLine)
{
    // Two lights of different kinds are described in one text, so a record of the wrong length
    // would spoil the second one too. The comment line must be skipped without a problem.
    SceneSourceResult result = compilePlainLights(
        "# the harbour's lamps\n"
        "light point shadow_lamp\ndiffuse 1 0.5 0.25\nat 0 2.5 -1\nradius 2\nranged\nbone hand\n"
        "offset 0 0.1 0\nlightsets dawn noon dusk night\nmaterial interior\ntexture glow\n"
        "light direct fill_sun\nat 0 20 0\ntilt 90\nradius 5\ndistance 40\nhidden\nmode hollywood\n"
        "material exterior\ntexture mask falloff\n");
    ASSERT_TRUE(result.written);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    const std::vector<std::unique_ptr<KvLight>> lights = readAll(result.bytes);
    ASSERT_EQ(lights.size(), 2u);

    const KvLight& lamp = *lights[0];
    EXPECT_EQ(lamp.type(), KvLight::KIND_POINT);
    EXPECT_EQ(lamp.id, "shadow_lamp");
    // No line asks for the shadow flag: it follows from the id "shadow_lamp", as the fill flag
    // below follows from "fill_sun". The ranged and hidden flags come from their own lines.
    EXPECT_EQ(lamp.flags, KvLight::FLAG_RANGED | KvLight::FLAG_SHADOW);
    EXPECT_EQ(lamp.diffuse, (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(lamp.pose().origin, (Vector3{0.0f, 2.5f, -1.0f}));
    // The casts to the concrete kind rest on the type check above; the second light is cast by its
    // place in the text.
    EXPECT_EQ(static_cast<const KvLight_POINT&>(lamp).storedRadius(), 2.0f);
    EXPECT_EQ(lamp.bone, "hand");
    EXPECT_EQ(lamp.boneOffset.origin, (Vector3{0.0f, 0.1f, 0.0f}));
    EXPECT_EQ(lamp.lightSetNames, (std::array<std::string, 4>{"dawn", "noon", "dusk", "night"}));
    EXPECT_EQ(lamp.material, KvLight::MATERIAL_INTERIOR);
    EXPECT_EQ(static_cast<const KvLight_POINT&>(lamp).projected.name(), "glow");

    auto& sun = static_cast<KvLight_DIRECT&>(*lights[1]);
    EXPECT_EQ(sun.flags, KvLight::FLAG_HIDDEN | KvLight::FLAG_FILL);
    EXPECT_EQ(sun.mode, KvLight::MODE_HOLLYWOOD);
    EXPECT_EQ(sun.material, KvLight::MATERIAL_EXTERIOR);
    EXPECT_EQ(sun.radius(), 5.0f);
    EXPECT_EQ(sun.distance(), 40.0f);
    // A tilt of 90 swings the level direction onto the y axis. The absolute value leaves open
    // whether that is up or down.
    EXPECT_NEAR(std::abs(sun.direction().y), 1.0f, 1e-6f) << "tilted to shine vertically";
    // A direct light takes two texture names, kept in the order they are written, where a point
    // light takes one.
    EXPECT_EQ(sun.projected[0].name(), "mask");
    EXPECT_EQ(sun.projected[1].name(), "falloff");
}

TEST(PlainLightSource, LinesItRefuse)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"radius 2\n", "line 1: [radius] before the first light line"},
        {"light spot lamp\n", "line 1: light takes <point|direct> <id>"},
        {"light point lamp\nlight direct lamp\n", "line 2: light [lamp] is described twice"},
        {"light point lamp\ndistance 4\n", "line 2: a point light has no distance"},
        {"light point lamp\ntexture a b\n", "line 2: texture takes one name (point light)"},
        {"light point lamp\nat 1 2\n", "line 2: at takes <x y z>"},
        {"light point lamp\nradius far\n", "line 2: radius takes one number"},
        {"light point lamp\nmaterial wood\n", "line 2: material takes exterior, interior or both"},
        {"light point lamp\nlightsets a b c\n", "line 2: lightsets takes <morning day evening nighttime>"},
        {"light point lamp\nglow 1\n",
         "line 2: unknown line [glow]: diffuse, at, turn, tilt, radius, distance, ranged, hidden, bone, offset, "
         "lightsets, material, mode or texture"},
    };
    for (const auto& c : cases) {
        const SceneSourceResult result = compilePlainLights(c.text);
        ASSERT_EQ(result.problems.size(), 1u) << c.text;
        EXPECT_EQ(result.problems[0], c.problem);
    }
    // An id of 128 characters is too long. Only the number of problems is checked here, not the
    // wording.
    const std::string longId = "light point " + std::string(128, 'n') + "\n";
    EXPECT_EQ(compilePlainLights(longId).problems.size(), 1u);
}

} // namespace
} // namespace kv
