// The cursor in the 1024 x 768 virtual screen: its limits, moving it (and the
// system cursor), following the system cursor in a window, in full screen and
// letter-boxed, and the pointer movement's scales.
#include "input/InputVirtualDevices.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// Checks the mapping between the virtual screen and the system cursor in both directions, without
// a real window. The recording host supplies the window's rectangle, the screen mode and the
// system cursor: set pushes a place out to that cursor, and updateFromSystemCursor brings one
// back. The cursor's own place is held within its limits. The pointer movement is tested apart,
// since it depends only on the input setup.
struct Pointer : ::testing::Test {
    test::RecordingInputHost host;
    InputVirtualPointer cursor;

    Pointer() { cursor.setHost(&host); }
};

TEST_F(Pointer, ItStartsAtAHundredWithinTheScreenDisabledAndNamedZoom)
{
    // No host is attached, so these values are the pointer's own. The maxima are the last
    // coordinates, 1024 - 1 and 768 - 1.
    const InputVirtualPointer fresh;
    EXPECT_EQ(fresh.x, 100.0f);
    EXPECT_EQ(fresh.y, 100.0f);
    EXPECT_EQ(fresh.maxX, 1023.0f);
    EXPECT_EQ(fresh.maxY, 767.0f);
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.cursorName, "zoom");
}

TEST_F(Pointer, LimitsClampTheLowerBoundFirstAndNegativeOnesPinTheCurrentPlace)
{
    struct Case {
        std::array<float, 4> limits;
        float x;
        float y;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 1023, 767}, 300, 200, "inside"},
        {{400, 0, 1023, 767}, 400, 200, "raised minimum"},
        {{500, 0, 450, 767}, 450, 200, "minimum above maximum: the maximum wins"},
        {{-1, -1, -1, -1}, 300, 200, "frozen where it is"},
    };
    for (const Case& c : cases) {
        cursor.x = 300;
        cursor.y = 200;
        // With a minimum of 500 and a maximum of 450, an x of 300 is first raised to 500 and then
        // lowered to 450.
        cursor.setLimits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
        EXPECT_EQ(cursor.x, c.x) << c.what;
        EXPECT_EQ(cursor.y, c.y) << c.what;
        cursor.resetLimit();
    }
    // This pins the place left by the last case, x = 300, so the check below depends on the order
    // of the cases.
    cursor.setLimits(-1, -1, -1, -1);
    cursor.set(600, 600);
    EXPECT_EQ(cursor.x, 300.0f) << "a frozen cursor stays";
}

TEST_F(Pointer, SetMovesTheSystemCursorUnclampedAndClampsItself)
{
    host.mainWindow->place({0, 0, 800, 600});
    cursor.set(2000, 100);
    // The window is smaller than the virtual screen: 2000 × 800 / 1024 = 1562.5 and 100 × 600 /
    // 768 = 78.125, both cut to whole numbers. Only the cursor's own x is clamped to 1023.
    EXPECT_EQ(host.windows.cursor, (platform::CursorPoint{1562, 78}));
    EXPECT_EQ(cursor.x, 1023.0f);
    EXPECT_EQ(cursor.y, 100.0f);

    // A script's wild values: no warp beyond a window coordinate, and a
    // coordinate that is not a number keeps the current one.
    cursor.set(1.0e30f, std::nanf(""));
    EXPECT_EQ(host.windows.cursor, (platform::CursorPoint{1000000000, 78}));
    EXPECT_EQ(cursor.x, 1023.0f);
    EXPECT_EQ(cursor.y, 100.0f);
}

TEST_F(Pointer, ItFollowsTheSystemCursorOnlyWhileEnabled)
{
    struct Case {
        bool full;
        platform::ScreenSize mode;
        platform::WindowRect window;
        platform::CursorPoint system;
        float x;
        float y;
        const char* what;
    };
    // In the second case 333 × 1024 / 1000 = 340.99 becomes 340, while y keeps its fraction,
    // 109.71. In portrait the 204.8 above the picture is taken off first: 307.2 × 0.75 = 230.4.
    const Case cases[] = {
        {false, {1024, 768}, {0, 0, 1024, 768}, {512, 384}, 512.0f, 384.0f, "window of the virtual size"},
        {false, {1024, 768}, {0, 0, 1000, 700}, {333, 100}, 340.0f, 100 * 768.0f / 700, "x whole, y fractional"},
        {true, {1920, 1080}, {0, 0, 1920, 1080}, {960, 540}, 512.0f, 384.0f, "wide full screen: no letterbox"},
        {true, {768, 1024}, {0, 0, 768, 1024}, {384, 512}, 512.0f, (512 - 204.8f) * 768.0f / 1024, "portrait"},
    };
    for (const Case& c : cases) {
        host.full = c.full;
        host.mode_ = c.mode;
        host.mainWindow->place(c.window);
        host.windows.cursor = c.system;
        cursor.resetLimit();
        cursor.enabled = false;
        // Starting again from 100 keeps the previous case's result from passing for this one's,
        // and gives the disabled update a known value to leave alone.
        cursor.x = cursor.y = 100.0f;
        cursor.updateFromSystemCursor();
        EXPECT_EQ(cursor.x, 100.0f) << c.what;
        cursor.enabled = true;
        cursor.updateFromSystemCursor();
        EXPECT_EQ(cursor.x, c.x) << c.what;
        EXPECT_NEAR(cursor.y, c.y, 1e-3f) << c.what;
    }
}

TEST(PointerMotion, MovementIsScaledInvertedOnRequestAndGatheredOnlyWhileEnabled)
{
    InputSetup setup;
    PointerMotion motion(setup);
    // Movement that arrives while disabled is dropped, not kept for later: after enabling, the
    // sums hold only the second set.
    motion.addMove(4, 4);
    motion.addWheel(120);
    EXPECT_EQ(motion.dx + motion.dy + motion.wheel, 0.0f);
    motion.enabled = true;
    motion.addMove(4, 4);
    motion.addWheel(120);
    EXPECT_EQ(motion.dx, 1.0f);
    EXPECT_EQ(motion.dy, 1.0f);
    EXPECT_EQ(motion.wheel, 30.0f);
    // The motion sees changes made to the setup after it was built, so the setup has to outlive
    // it.
    setup.invertCamera = true;
    setup.cameraSensitivity = {0.5f, 0.1f};
    motion.clear();
    // clear resets the sums but leaves the motion enabled. Each axis has its own scale, 4 × 0.5 =
    // 2 and 10 × 0.1 = 1, and the inversion changes the sign of dy alone.
    motion.addMove(4, 10);
    EXPECT_EQ(motion.dx, 2.0f);
    EXPECT_FLOAT_EQ(motion.dy, -1.0f);
}

} // namespace
} // namespace kv
