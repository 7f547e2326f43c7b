// The device's frame operations on the null graphics layer: the clears of
// the scene's begin and the game view inside the back buffer, the gamma ramp
// of full-screen play, and the clip plane.
#include "render/device/DeviceFixture.h"
#include "render/device/VideoFixture.h"
#include "render/device/GammaRamp.h"
#include "render/device/ViewportFit.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Filters the log down to the named calls and keeps their order, so a test can pin a sequence
// without listing unrelated calls.
std::vector<std::string> callsNamed(test::DeviceFixture& fixture, const std::vector<std::string>& names)
{
    return fixture.system->log().texts(names);
}

// Alpha 0.8 gives (0.8 + 1) / 2 = 0.9, which is 229 or 0xE5 after truncation. Black is then
// 0xE5000000 = 3841982464, and the clear colour adds 0x336699 = 3368601 to give 3845351065. The
// view of 600x800 is 600 / 1.25 = 480 high and starts at (800 - 480) / 2 = 160.
TEST(VideoDeviceFrame, TheSceneBeginsWithTheBackBufferClearedBlackAndTheGameViewInTheClearColour)
{
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        float alphaTerm;
        const char* view;
        const char* blackClear;
        const char* colourClear;
        // True by default, so that the one row without the fixed aspect is the only one to spell
        // it out.
        bool fixedAspect = true;
    };
    // Clear colours: 0.2, 0.4, 0.6 packed truncated is 0x336699; alpha (A + 1) / 2, at most 1.
    const Case cases[] = {
        {"landscape: the view is the back buffer", 1024, 768, 0.8f, "setViewport(0, 0, 1024, 768, 0, 1)",
         "clear(0, 3, 3841982464, 1, 0)", "clear(0, 3, 3845351065, 1, 0)"},
        {"portrait: letter-boxed to 1.25", 600, 800, 0.8f, "setViewport(0, 160, 600, 480, 0, 1)",
         "clear(0, 3, 3841982464, 1, 0)", "clear(0, 3, 3845351065, 1, 0)"},
        {"square: letter-boxed to 1.25", 800, 800, 0.8f, "setViewport(0, 80, 800, 640, 0, 1)",
         "clear(0, 3, 3841982464, 1, 0)", "clear(0, 3, 3845351065, 1, 0)"},
        {"portrait without the fixed aspect: the back buffer", 600, 800, 0.8f, "setViewport(0, 0, 600, 800, 0, 1)",
         "clear(0, 3, 3841982464, 1, 0)", "clear(0, 3, 3845351065, 1, 0)", false},
        {"alpha limited to 1", 1024, 768, 3.0f, "setViewport(0, 0, 1024, 768, 0, 1)",
         "clear(0, 3, 4278190080, 1, 0)", "clear(0, 3, 4281558681, 1, 0)"},
        {"no alpha below -1", 1024, 768, -2.0f, "setViewport(0, 0, 1024, 768, 0, 1)", "clear(0, 3, 0, 1, 0)",
         "clear(0, 3, 3368601, 1, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeviceFixture fixture;
        fixture.host.alphaTerm = c.alphaTerm;
        fixture.video.setFixedViewAspect(c.fixedAspect);
        ASSERT_TRUE(fixture.makeDevice(test::DeviceFixture::windowed(c.width, c.height)));
        // Making the device logs calls too. They are dropped here so that the comparison sees
        // those of beginScene() alone.
        fixture.system->log().clear();
        ASSERT_TRUE(fixture.device().beginScene());
        const std::string whole =
            "setViewport(0, 0, " + std::to_string(c.width) + ", " + std::to_string(c.height) + ", 0, 1)";
        // The order matters: a clear is confined to the current viewport, so the bars turn black
        // only if the whole back buffer is cleared before the view is narrowed. setGammaRamp is
        // among the names although no row expects it, which proves that a windowed scene does not
        // set it.
        EXPECT_EQ(callsNamed(fixture, {"beginScene", "setViewport", "clear", "setGammaRamp"}),
                  (std::vector<std::string>{"beginScene()", whole, c.blackClear, c.view, c.colourClear}));
    }
}

TEST(VideoDeviceFrame, TheGammaRampIsSetOnlyInFullScreen)
{
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        test::DeviceFixture fixture;
        VideoSettings settings = windowed ? test::DeviceFixture::windowed() : test::DeviceFixture::fullScreen();
        settings.gamma = 0.25f;
        ASSERT_TRUE(fixture.makeDevice(settings));
        ASSERT_TRUE(fixture.device().beginScene());
        // Counted from the creation of the device through its first scene, so a ramp set in both
        // steps would be noticed as 2.
        EXPECT_EQ(fixture.callCount("setGammaRamp"), windowed ? 0 : 1);
        if (!windowed) {
            EXPECT_EQ(fixture.system->log().last("setGammaRamp")->args[1], GFX_GAMMA_CALIBRATE);
            EXPECT_EQ(fixture.nullDevice()->gammaRamp(0), gammaRampFor(0.25f));
        }
    }
}

// The exponent is 1 - 2 * gamma, but at least 0.1. Gamma -0.5 gives 2, so level 128 becomes 65535
// * (128 / 255)^2 = 16512 after truncation. The lower limit keeps the exponent positive; with -1,
// level 0 would raise zero to a negative power.
TEST(VideoDeviceFrame, TheGammaRampRaisesEachLevelToOneMinusTwiceTheGamma)
{
    struct Case {
        const char* what;
        float gamma;
        double exponent;
    };
    const Case cases[] = {
        {"0 is the identity", 0.0f, 1.0},
        {"0.45 gives the lowest exponent", 0.45f, 0.1},
        {"1 would give -1; raised to 0.1", 1.0f, 0.1},
        {"negative darkens", -0.5f, 2.0},
        {"not a number counts as 0", std::numeric_limits<float>::quiet_NaN(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Allows a small difference because the gamma is a float and 0.45 has no exact binary
        // form.
        EXPECT_NEAR(gammaExponent(c.gamma), c.exponent, 1e-6);
        const GfxGammaRamp ramp = gammaRampFor(c.gamma);
        // Both ends and two levels between them. For any positive exponent 0 stays 0 and 255 stays
        // 65535, so the middle levels are the ones that show the curve.
        for (const size_t level : {size_t{0}, size_t{64}, size_t{128}, size_t{255}}) {
            const auto expected =
                static_cast<uint16_t>(65535.0 * std::pow(static_cast<double>(level) / 255.0, c.exponent));
            EXPECT_EQ(ramp.red[level], expected) << level;
            EXPECT_EQ(ramp.green[level], expected) << level;
            EXPECT_EQ(ramp.blue[level], expected) << level;
        }
    }
    // The identity ramp is also compared in full, which covers the levels that the loop skips.
    EXPECT_EQ(gammaRampFor(0.0f), gfxIdentityGammaRamp());
    EXPECT_EQ(gammaRampFor(std::numeric_limits<float>::quiet_NaN()), gfxIdentityGammaRamp());
}

// At 768x1024 the height is 768 / 1.25 = 614.4 and the top (1024 - 614.4) / 2 = 204.8, each
// truncated at the end to 614 and 204. Truncating the height first would give a top of 205. A
// square mode counts as portrait and is letter-boxed.
TEST(VideoDeviceFrame, ThePortraitViewKeepsItsAspectOnlyOnModesAtMostAsWideAsHigh)
{
    struct Case {
        int32_t width;
        int32_t height;
        GfxViewport view;
    };
    const Case cases[] = {
        {600, 800, {0, 160, 600, 480, 0.0f, 1.0f}},
        {768, 1024, {0, 204, 768, 614, 0.0f, 1.0f}},
        {1000, 1000, {0, 100, 1000, 800, 0.0f, 1.0f}},
        {1024, 768, {0, 0, 1024, 768, 0.0f, 1.0f}},
        {1280, 720, {0, 0, 1280, 720, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const GfxViewport whole{0, 0, c.width, c.height, 0.0f, 1.0f};
        EXPECT_EQ(fitViewportToAspect(whole, c.width, c.height, c.width, c.height), c.view);
        EXPECT_EQ(fitViewportToAspect(whole, c.width, c.height, c.width, c.height, false), whole)
            << "without the fixed aspect every mode fills the back buffer";
    }
}

TEST(VideoDeviceFrame, TheFixedAspectIsARenderSetting)
{
    struct Case {
        const char* text;
        bool fixed;
    } cases[] = {{"[render]\n", true}, {"[render]\nfixed_aspect_ratio = no\n", false},
        {"[render]\nfixed_aspect_ratio = yes\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::DeviceFixture fixture;
        // Starts from the opposite value, so that a pass proves that readSettings() wrote the
        // switch. The first case relies on this: a section without the key must set it back to
        // true.
        fixture.video.setFixedViewAspect(!c.fixed);
        fixture.render.readSettings(test::iniFrom(c.text));
        EXPECT_EQ(fixture.video.fixedViewAspect(), c.fixed);
    }
}

TEST(VideoDeviceFrame, TheClipPlaneNeedsADevice)
{
    test::DeviceFixture fixture;
    const GfxPlane plane{0.0f, 1.0f, 0.0f, -2.0f};
    // Stops short of making a device, so the wrapper object exists while there is nothing behind
    // it to take the plane.
    ASSERT_TRUE(fixture.startAndInitialize(test::DeviceFixture::windowed()));
    EXPECT_FALSE(fixture.device().setClipPlane(&plane));
    // The same call is repeated after these two steps, first the device itself and then the render
    // core's part, and succeeds.
    ASSERT_TRUE(fixture.device().initialize());
    ASSERT_TRUE(fixture.render.initializeDevice());
    EXPECT_TRUE(fixture.device().setClipPlane(&plane));
    EXPECT_TRUE(fixture.device().clipPlaneEnabled());
    EXPECT_EQ(fixture.nullDevice()->clipPlane(0), plane);
    // The switch goes to the device with the next draw's commit.
    fixture.render.commitForDraw(false);
    EXPECT_EQ(fixture.nullDevice()->renderState(GFX_RS_CLIPPLANEENABLE), 1u);
    // A null plane switches clipping off in the wrapper at once; the device's render state follows
    // at the next commit.
    EXPECT_TRUE(fixture.device().setClipPlane(nullptr));
    EXPECT_FALSE(fixture.device().clipPlaneEnabled());
    fixture.render.commitForDraw(false);
    EXPECT_EQ(fixture.nullDevice()->renderState(GFX_RS_CLIPPLANEENABLE), 0u);
    // One call in total, so neither the refused attempt, the switching off nor the two commits
    // reached the device's setClipPlane.
    EXPECT_EQ(fixture.callCount("setClipPlane"), 1) << "switching it off leaves the plane";
}

} // namespace
} // namespace kv
