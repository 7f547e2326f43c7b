// The stored light: the flags an id gives, the reach and volumes derived at
// each detail level, the fixed-pipeline record, the record's round trip and
// what a reader refuses, and the zero divisors of the derived values.
#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/xml/XmlTag.h"
#include "scene/light/FfpLightSettings.h"
#include "scene/light/KvLightDirect.h"
#include "scene/light/KvLightPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kv {
namespace {

// Offsets in a written record: the kind, the flags, the id's length byte.
constexpr int32_t KIND_AT = 4;
constexpr int32_t FLAGS_AT = 20;
// This holds as long as everything written before the id has a fixed size. If the record's layout
// changes, the offset must move with it, or ReaderRefusesBrokenRecords patches some other byte.
constexpr int32_t ID_LENGTH_AT = 84;

// The settings behind ffpLightSettings() are shared by the whole process. The fixture copies them
// before a test body runs and puts them back in its destructor, so a test may change the detail
// level or the multipliers without affecting the next one.
class KvLightTest : public ::testing::Test {
protected:
    ~KvLightTest() override { ffpLightSettings() = saved_; }

    static void setDetails(int32_t details)
    {
        // The level is captured by value because the callable stays in the shared settings after
        // this function has returned.
        ffpLightSettings().detailLevel = [details] { return details; };
    }

    static std::vector<uint8_t> written(const KvLight& light)
    {
        MemoryStream out;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that has a result. The same holds for load().
        EXPECT_GT(KvLight::save(out, light), 0);
        return {out.data(), out.data() + out.size()};
    }

    static int32_t load(const std::vector<uint8_t>& bytes, std::unique_ptr<KvLight>& out)
    {
        MemoryStream in;
        EXPECT_EQ(in.write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
        (void)in.setPosition(0);
        // Writing left the position behind the last byte, hence the rewind above. The result is
        // the number of bytes read, or a negative number when the record is refused, and the tests
        // compare it with the full size to show that nothing is left over.
        return KvLight::load(in, out);
    }

    // The fields get values that differ from one another, such as 1, 2, 3 for the position and
    // four different light set names, so that two swapped fields show up. The XML test spells out
    // these same numbers, so a change here must be made there too.
    static std::unique_ptr<KvLight_DIRECT> sampleDirect()
    {
        auto light = std::make_unique<KvLight_DIRECT>();
        light->id = "sun";
        light->bone = "head";
        light->diffuse = {0.25f, 0.5f, 1.0f};
        light->boneOffset = PoseMatrix::translation({0.0f, 0.1f, 0.2f});
        light->lightSetNames = {"dawn", "noon", "dusk", "night"};
        light->material = KvLight::MATERIAL_INTERIOR;
        light->mode = KvLight::MODE_HOLLYWOOD;
        // 0x100000 has no named constant here. It checks that a bit the code does not know passes
        // through a record unchanged.
        light->flags = KvLight::FLAG_RANGED | KvLight::FLAG_HIDDEN | 0x100000;
        light->setRadius(1.0f);
        light->setDistance(10.0f);
        light->setPose(PoseMatrix::translation({1.0f, 2.0f, 3.0f}));
        light->projected[0].setup("mask", TextureRef::KIND_2D, 1, 2, 0);
        light->projected[1].setup("falloff", TextureRef::KIND_2D, 0, 0, 0);
        return light;
    }

private:
    FfpLightSettings saved_ = ffpLightSettings();
};

TEST_F(KvLightTest, IdGivesShadowAndFillBitsOnLoad)
{
    // The stored column is what the light carries when it is written, the loaded column what it
    // has after reading. The id decides about the shadow and fill bits: the prefix sets them, with
    // case respected, and a plain "lamp" loses them even if they were stored.
    const struct {
        const char* id;
        uint32_t stored;
        uint32_t loaded;
    } cases[] = {
        {"shadow_lamp", 0, KvLight::FLAG_SHADOW},
        {"Shadow_lamp", 0, 0},
        {"fill_sun", 0, KvLight::FLAG_FILL},
        {"Fill_sun", 0, 0},
        {"lamp", KvLight::FLAG_SHADOW | KvLight::FLAG_FILL, 0},
        // Run-time bits never come back from a file; other bits stay.
        {"lamp", 0x1 | 0x2 | 0x200 | KvLight::FLAG_RANGED | 0x80000000, KvLight::FLAG_RANGED | 0x80000000},
    };
    for (const auto& c : cases) {
        KvLight_POINT light;
        light.id = c.id;
        light.flags = c.stored;
        std::vector<uint8_t> bytes = written(light);
        std::unique_ptr<KvLight> loaded;
        // A fatal check, since loaded is dereferenced next and would be null if no light had been
        // made.
        ASSERT_EQ(load(bytes, loaded), static_cast<int32_t>(bytes.size())) << c.id;
        EXPECT_EQ(loaded->flags, c.loaded) << c.id << " stored " << c.stored;
    }
}

TEST_F(KvLightTest, PointReachFollowsTheDetailLevel)
{
    // At detail level 0 the reach is the radius times the touch multiplier, 2 x 3 = 6; at levels 1
    // and 2 it is the plain 2. The fixed-pipeline range does not follow the level: it is 6 for a
    // ranged light at level 0 and at level 1, and UNRANGED without the flag.
    const struct {
        int32_t details;
        bool ranged;
        float reach;
        float fixedRange;
    } cases[] = {
        {0, true, 6.0f, 6.0f},
        {0, false, 6.0f, KvLight::UNRANGED},
        {1, true, 2.0f, 6.0f},
        {2, false, 2.0f, KvLight::UNRANGED},
    };
    for (const auto& c : cases) {
        setDetails(c.details);
        KvLight_POINT light;
        light.flags = c.ranged ? KvLight::FLAG_RANGED : 0;
        light.setRadius(2.0f);
        light.setPose(PoseMatrix::translation({4.0f, 0.0f, 0.0f}));
        EXPECT_FLOAT_EQ(light.radius(), c.reach) << "details " << c.details;
        EXPECT_FLOAT_EQ(light.distance(), c.reach);
        EXPECT_FLOAT_EQ(light.volume().radius(), c.reach);
        EXPECT_EQ(light.volume().pose().origin, (Vector3{4.0f, 0.0f, 0.0f}));
        EXPECT_FLOAT_EQ(light.inverseRange(), 1.0f / c.reach);
        platform::GfxLight fixed;
        light.fillDeviceLight(fixed, platform::GfxMaterial {});
        EXPECT_FLOAT_EQ(fixed.range, c.fixedRange);
        // The multiplier goes into the derived reach and not into the radius that was set, so it
        // cannot pile up when the values are worked out again.
        EXPECT_FLOAT_EQ(light.storedRadius(), 2.0f);
    }
}

TEST_F(KvLightTest, DirectBoxLiesInFrontAlongTheThirdAxis)
{
    setDetails(0);
    KvLight_DIRECT light;
    light.setRadius(1.0f);
    light.setDistance(10.0f);
    // The reference is taken once and read again after setPose() below, so the test also relies on
    // volume() giving the same object, updated in place.
    const auto& box = static_cast<const IntersectionOBBox&>(light.volume());
    // The box starts at the light and runs 10 along z: its centre is at half the distance, 5, and
    // its half extents are the radius, the radius and half the distance.
    EXPECT_EQ(box.box.pose.origin, (Vector3{0.0f, 0.0f, 5.0f}));
    EXPECT_EQ(box.box.halfExtents, (Vector3{1.0f, 1.0f, 5.0f}));
    EXPECT_FLOAT_EQ(light.radius(), 1.0f) << "a direct light keeps its radius at detail level 0";
    // For a direct light this is one over the distance, 1 / 10, and not one over the radius.
    EXPECT_FLOAT_EQ(light.inverseRange(), 0.1f);
    EXPECT_EQ(light.textureSpace().transformPoint({0.0f, 0.0f, 0.0f}), (Vector3{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(light.textureSpace().transformPoint({0.0f, 0.0f, 10.0f}), (Vector3{0.5f, 0.5f, 1.0f}));
    // x and y go from -radius..radius to 0..1, and z from 0..distance to 0..1: -1 / 2 + 0.5 = 0, 1
    // / 2 + 0.5 = 1 and 5 / 10 = 0.5.
    EXPECT_EQ(light.textureSpace().transformPoint({-1.0f, 1.0f, 5.0f}), (Vector3{0.0f, 1.0f, 0.5f}));

    // Shining down: the box hangs below the light.
    PoseMatrix down = PoseMatrix::translation({0.0f, 20.0f, 0.0f});
    down.rotation = PoseMatrix::fromAxisAngle(std::numbers::pi_v<float> / 2.0f, {1.0f, 0.0f, 0.0f});
    light.setPose(down);
    const Vector3 centre = box.box.pose.origin;
    const Vector3 ahead = light.direction();
    // A quarter turn about x lays the third axis along y. Which way it points depends on the sign
    // convention of the rotation, so the checks take the direction from the light and hold for
    // either sign.
    EXPECT_NEAR(std::fabs(ahead.y), 1.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 20.0f + 5.0f * ahead.y, 1e-5f);
    // 9 ahead is inside the length of 10, while 1 behind is outside because the box begins at the
    // light itself.
    EXPECT_TRUE(light.volume().contains(down.origin + ahead * 9.0f));
    EXPECT_FALSE(light.volume().contains(down.origin - ahead * 1.0f));
}

TEST_F(KvLightTest, ZeroDivisorsGiveZero)
{
    KvLight_POINT point;
    point.setRadius(0.0f);
    // A plain division would give infinity here, which would then spread through whatever is
    // multiplied by it.
    EXPECT_EQ(point.inverseRange(), 0.0f);

    KvLight_DIRECT direct;
    direct.setRadius(0.0f);
    direct.setDistance(0.0f);
    EXPECT_EQ(direct.inverseRange(), 0.0f);
    EXPECT_EQ(direct.textureSpace().rotation, (Matrix3{}));
    EXPECT_EQ(direct.textureSpace().origin, (Vector3{0.5f, 0.5f, 0.0f}));
    direct.setRadius(2.0f);
    // The scale is 1 / (2 x radius) = 1 / 4. Each axis has its own guard, so the distance that is
    // still zero clears the z scale alone.
    EXPECT_FLOAT_EQ(direct.textureSpace().rotation(0, 0), 0.25f) << "x and y still map with a zero distance";
    EXPECT_EQ(direct.textureSpace().rotation(2, 2), 0.0f);
}

TEST_F(KvLightTest, FixedPipelineRecord)
{
    platform::GfxMaterial surface;
    // The channels are chosen so that material times light colour is the same for all three: 0.5 x
    // 1, 1 x 0.5 and 2 x 0.25 are each 0.5, and 0.5 x 0.5 x 1.5 gives the 0.375 expected below. A
    // channel paired with the wrong partner would break that.
    surface.diffuse = {0.5f, 1.0f, 2.0f, 1.0f};
    // A point light takes its range from the radius, 3 x 2 = 6, a direct light from the distance,
    // 3 x 8 = 24. The configured attenuation applies to the ranged point light alone; the other
    // rows expect a constant 1.
    const struct {
        int32_t kind;
        bool ranged;
        platform::GfxLightType type;
        std::array<float, 3> attenuation;
        float range;
    } cases[] = {
        {KvLight::KIND_POINT, true, platform::GFX_LIGHT_POINT, {0.5f, 0.0f, 0.02f}, 3.0f * 2.0f},
        {KvLight::KIND_POINT, false, platform::GFX_LIGHT_POINT, {1.0f, 0.0f, 0.0f}, KvLight::UNRANGED},
        {KvLight::KIND_DIRECT, true, platform::GFX_LIGHT_DIRECTIONAL, {1.0f, 0.0f, 0.0f}, 3.0f * 8.0f},
        {KvLight::KIND_DIRECT, false, platform::GFX_LIGHT_DIRECTIONAL, {1.0f, 0.0f, 0.0f}, KvLight::UNRANGED},
    };
    for (const auto& c : cases) {
        std::unique_ptr<KvLight> light = KvLight::create(c.kind);
        light->diffuse = {1.0f, 0.5f, 0.25f};
        light->flags = c.ranged ? KvLight::FLAG_RANGED : 0;
        light->setRadius(2.0f);
        light->setDistance(8.0f);
        platform::GfxLight fixed;
        // Filled with 9s beforehand, so the check for a zero specular fails if fillDeviceLight()
        // leaves the old value standing.
        fixed.specular = {9.0f, 9.0f, 9.0f, 9.0f};
        light->fillDeviceLight(fixed, surface);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " ranged " << c.ranged);
        EXPECT_EQ(fixed.type, c.type);
        EXPECT_EQ(fixed.falloff, 1.0f);
        EXPECT_EQ((std::array<float, 3>{fixed.attenuation0, fixed.attenuation1, fixed.attenuation2}), c.attenuation);
        EXPECT_FLOAT_EQ(fixed.range, c.range);
        // colour x material x 0.5 x fpp_diffuse_mult (1.5)
        EXPECT_EQ(fixed.diffuse, (platform::GfxColorValue{0.375f, 0.375f, 0.375f, 0.0f}));
        EXPECT_EQ(fixed.specular, platform::GfxColorValue{});
        EXPECT_EQ(fixed.ambient, platform::GfxColorValue{});
    }
}

TEST_F(KvLightTest, SettingsComeFromRenderFfp)
{
    IniConfig settings;
    MemoryStream text;
    // The values differ from the defaults the other tests rely on, such as 1.5 for the diffuse
    // multiplier, so a key that is not picked up shows. The key for the middle attenuation is left
    // out on purpose.
    const std::string lines = "[render_ffp]\nfpp_diffuse_mult=2\nffp_light_radius_mult=4\n"
                              "ffp_light_touch_radius_mult=5\nffp_point_atten0=0.25\nffp_point_atten2=0.5\n";
    ASSERT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
    (void)text.setPosition(0);
    ASSERT_GE(settings.parse(text, false), 0);
    readFfpLightSettings(settings);
    const FfpLightSettings& read = ffpLightSettings();
    EXPECT_EQ(read.diffuseMult, 2.0f);
    EXPECT_EQ(read.radiusMult, 4.0f);
    EXPECT_EQ(read.touchRadiusMult, 5.0f);
    EXPECT_EQ(read.attenuation0, 0.25f);
    EXPECT_EQ(read.attenuation1, 0.0f) << "a missing key keeps its default";
    EXPECT_EQ(read.attenuation2, 0.5f);

    setDetails(0);
    KvLight_POINT light;
    light.setRadius(2.0f);
    // 2 x 5 = 10 shows that the reach uses the touch multiplier; the other radius multiplier, 4,
    // would give 8.
    EXPECT_FLOAT_EQ(light.radius(), 10.0f);
}

TEST_F(KvLightTest, RecordRoundTripsEveryField)
{
    const std::unique_ptr<KvLight_DIRECT> direct = sampleDirect();
    KvLight_POINT point;
    point.id = "fill_lamp";
    // The reader works the fill bit out from the id, so the light gets it here as well. Otherwise
    // the light before writing and the light after reading would differ in their flags.
    point.flags = KvLight::flagsForId(0, point.id);
    point.setRadius(2.5f);
    point.setPose(PoseMatrix::translation({0.0f, 3.0f, 0.0f}));
    point.projected.setup("glow", TextureRef::KIND_CUBE, 0, 0, 1);
    // The casts give both pointers one type, which the braced list needs in order to be deduced.
    for (const KvLight* light : {static_cast<const KvLight*>(direct.get()), static_cast<const KvLight*>(&point)}) {
        const std::vector<uint8_t> bytes = written(*light);
        std::unique_ptr<KvLight> loaded;
        ASSERT_EQ(load(bytes, loaded), static_cast<int32_t>(bytes.size())) << light->id;
        EXPECT_EQ(loaded->type(), light->type());
        EXPECT_EQ(loaded->id, light->id);
        EXPECT_EQ(loaded->bone, light->bone);
        EXPECT_EQ(loaded->boneOffset, light->boneOffset);
        EXPECT_EQ(loaded->lightSetNames, light->lightSetNames);
        EXPECT_EQ(loaded->diffuse, light->diffuse);
        EXPECT_EQ(loaded->material, light->material);
        EXPECT_EQ(loaded->mode, light->mode);
        EXPECT_EQ(loaded->pose(), light->pose());
        EXPECT_EQ(loaded->radius(), light->radius());
        EXPECT_EQ(loaded->distance(), light->distance());
        EXPECT_EQ(loaded->inverseRange(), light->inverseRange());
        EXPECT_EQ(loaded->volume().pose(), light->volume().pose());
        EXPECT_EQ(loaded->texture(0)->name(), const_cast<KvLight*>(light)->texture(0)->name());
        // Comparing whole records also covers stored values that have no line of their own above,
        // such as the flags.
        EXPECT_EQ(written(*loaded), bytes) << "a read light writes the same bytes";
        const std::unique_ptr<KvLight> copy = loaded->clone();
        EXPECT_EQ(written(*copy), bytes) << "a clone writes the same bytes";
        // The texture space is derived from radius and distance, so the copy is asked for it
        // directly.
        EXPECT_EQ(copy->textureSpace(), loaded->textureSpace());
    }
    std::unique_ptr<KvLight> loaded;
    ASSERT_GT(load(written(*direct), loaded), 0);
    // "sun" has neither prefix, so reading adds no shadow or fill bit to these three.
    EXPECT_EQ(loaded->flags, KvLight::FLAG_RANGED | KvLight::FLAG_HIDDEN | 0x100000);
    EXPECT_EQ(loaded->texture(1)->name(), "falloff");
    EXPECT_EQ(loaded->texture(2), nullptr);
    EXPECT_EQ(point.texture(2), &point.projected) << "a point light has one texture for every index";
}

TEST_F(KvLightTest, ReaderRefusesBrokenRecords)
{
    KvLight_POINT light;
    light.id = "lamp";
    const std::vector<uint8_t> good = written(light);
    // The object column tells whether the reader leaves a light behind although it failed. A bad
    // magic or kind is refused before one is made, an overlong name afterwards, so a caller must
    // go by the result and not by the pointer.
    const struct {
        const char* what;
        int32_t at;
        uint8_t value;
        bool object;
        const char* message;
    } cases[] = {
        {"magic", 0, 0x00, false, nullptr},
        {"kind", KIND_AT, 2, false, "Can't read light record: unknown light kind 2"},
        {"id length", ID_LENGTH_AT, 200, true, "Can't read light record: name of 200 characters is longer than 127"},
        {"id length", ID_LENGTH_AT, 128, true, "Can't read light record: name of 128 characters is longer than 127"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[static_cast<size_t>(c.at)] = c.value;
        ScopedLogger log;
        std::unique_ptr<KvLight> loaded;
        EXPECT_EQ(load(bytes, loaded), -1) << c.what;
        EXPECT_EQ(loaded != nullptr, c.object) << c.what;
        if (c.message) {
            EXPECT_EQ(log->lastText(), c.message);
        }
    }
    // A record cut anywhere fails and never reads past its end.
    for (size_t length = 0; length < good.size(); ++length) {
        // The loop stops one short of the full size, so each prefix, from the empty one on, lacks
        // at least one byte.
        ScopedLogger log;
        std::unique_ptr<KvLight> loaded;
        EXPECT_LT(load({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)}, loaded), 0) << length;
    }
    static_assert(FLAGS_AT == 4 + 4 + 12);
}

TEST_F(KvLightTest, WriterRefusesNamesLongerThan127)
{
    // 128 is the shortest length that is refused, since 127 still fits.
    const std::string longName(128, 'n');
    for (int32_t field = 0; field < 3; ++field) {
        KvLight_POINT light;
        (field == 0 ? light.id : field == 1 ? light.bone : light.lightSetNames[3]) = longName;
        ScopedLogger log;
        MemoryStream out;
        EXPECT_EQ(KvLight::save(out, light), -1) << field;
        // This must hold for the last light set name too, which is field 2, so no byte may reach
        // the stream before the names have been checked.
        EXPECT_EQ(out.size(), 0) << "nothing half-written";
        EXPECT_NE(log->lastText().find("longer than 127"), std::string::npos);
    }
}

TEST_F(KvLightTest, AllocationStateIsReportedAndRefused)
{
    KvLight_POINT light;
    light.id = "lamp";
    ScopedLogger log;
    // No allocate() came before, so the call must return false and say why in the log.
    EXPECT_FALSE(light.deallocate());
    EXPECT_EQ(log->lastText(), "Can't deallocate light [lamp]: allocate first");
    {
        // The inner scope makes the destructor run before the log is read below. The clone dies
        // first, then the original, which still has its stack flag and reports it.
        KvLight_POINT stacked;
        stacked.id = "lost";
        stacked.flags |= KvLight::FLAG_ON_STACK;
        const std::unique_ptr<KvLight> copy = stacked.clone();
        EXPECT_EQ(copy->flags & KvLight::FLAG_ON_STACK, 0u) << "a clone is on no stack";
    }
    EXPECT_EQ(log->lastText(), "Can't right delete light [lost]: pop from lights stack first");
}

std::string attributesOf(const XmlTag& tag)
{
    std::string text;
    // Each attribute is followed by a space, the last one too, which is why the expected strings
    // end in one. The order of the attributes counts as well.
    for (const XmlTagAttribute& attribute : tag.attributes())
        text += attribute.name + "=" + attribute.value + " ";
    return text;
}

TEST_F(KvLightTest, XmlFormNamesKindMaterialModeAndTheKindsData)
{
    XmlTag root("lights");
    const std::unique_ptr<KvLight_DIRECT> direct = sampleDirect();
    const XmlTag& tag = direct->exportXml(root, 3);
    EXPECT_EQ(attributesOf(tag), "No=3 id=sun bone=head type=Direct material=Interior mode=hollywood ");
    // The order of the children is fixed: the colour, the light sets, then the data of the light's
    // kind.
    ASSERT_EQ(tag.childCount(), 3);
    EXPECT_EQ(attributesOf(tag.childAt(0)), "class=RGBColor r=0.250000 g=0.500000 b=1.000000 ");
    const XmlTag& sets = tag.childAt(1);
    ASSERT_EQ(sets.childCount(), 4);
    EXPECT_EQ(sets.childAt(3).name(), "nighttime");
    EXPECT_EQ(sets.childAt(3).value(), "night");
    const XmlTag& data = tag.childAt(2);
    EXPECT_EQ(attributesOf(data), "radius=1.000000 distance=10.000000 ");
    ASSERT_EQ(data.childCount(), 1);
    // The pose is written as four vectors; the last, "c", holds the position 1, 2, 3 set in
    // sampleDirect().
    ASSERT_EQ(data.childAt(0).childCount(), 4);
    EXPECT_EQ(data.childAt(0).childAt(3).name(), "c");
    EXPECT_EQ(attributesOf(data.childAt(0).childAt(3)), "class=Vector x=1.000000 y=2.000000 z=3.000000 ");

    KvLight_POINT point;
    point.setRadius(4.0f);
    const XmlTag& pointTag = point.exportXml(root, 0);
    EXPECT_EQ(attributesOf(pointTag), "No=0 id= bone= type=Point material=Both mode=none ");
    // The attenuation is one over the radius, 1 / 4.
    EXPECT_EQ(attributesOf(pointTag.childAt(2)), "radius=4.000000 attenuation=0.250000 ");
    EXPECT_EQ(pointTag.childAt(2).childAt(0).name(), "position");
}

TEST_F(KvLightTest, PointLightIgnoresDistanceAndDirectGivesItsAxis)
{
    KvLight_POINT point;
    point.setRadius(3.0f);
    point.setDistance(50.0f);
    // The 50 is dropped and the distance is the radius. The plain 3 also needs a starting detail
    // level other than 0, where the multiplier would make it 9.
    EXPECT_EQ(point.distance(), 3.0f);
    EXPECT_EQ(point.direction(), (Vector3{0.0f, -1.0f, 0.0f}));
    // An unknown kind, above or below the range, gives null, so a caller must check before using
    // the result.
    EXPECT_EQ(KvLight::create(3), nullptr);
    EXPECT_EQ(KvLight::create(-1), nullptr);
}

} // namespace
} // namespace kv
