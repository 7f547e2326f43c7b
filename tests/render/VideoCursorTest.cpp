// The hardware cursor: its picture from the cursor folder, the names a
// script may give, and when the device shows it.
#include "core/path/PathSlot.h"
#include "kvimage/ImageWriter.h"
#include "render/DeviceFixture.h"
#include "support/TempDir.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Runs the device's cursor code on the null graphics device, with picture files in a temporary
// work folder. A test puts a picture under cursor/ or leaves it out, then calls UpdateMouseSurf,
// which loads the name "pointer", or CreateMouseSurf with a name of its own. The results are read
// from the cursor surface, the recorded device calls and the log. Device and log keep their state
// between calls within a test, so the order of the steps matters.
struct VideoCursor : ::testing::Test {
    test::TempDir work;
    test::DeviceFixture fixture;

    void SetUp() override
    {
        // The work folder must be set before a cursor is loaded, because the cursor path is built
        // from it. Clearing the call log last leaves out the calls that making the device caused.
        fixture.host.paths.set(PATH_WORK_FOLDER, work.path());
        ASSERT_TRUE(fixture.makeDevice());
        fixture.system->log().clear();
    }
    void writeCursor(const std::string& name, ImageBuffer picture)
    {
        ASSERT_TRUE(writePngFile(picture, work.file("cursor/" + name + ".png")));
    }
    VideoDevice& device() { return fixture.device(); }
    std::vector<std::string> cursorCalls()
    {
        // Keeps only these two calls, in the order they were made, so a test can compare the whole
        // sequence.
        return fixture.system->log().texts({"setCursorProperties", "showCursor"});
    }
};

TEST_F(VideoCursor, ThePointerPictureBecomesTheDevicesCursor)
{
    // Width and height differ so that swapping them would show, and the alpha of 0x80 would reveal
    // a picture forced to opaque.
    writeCursor("pointer", solidPicture(4, 3, 0x80FF0000));
    device().UpdateMouseSurf();
    EXPECT_TRUE(fixture.logged("Cursor path: [" + work.file("cursor/pointer.png") + "]"));
    GfxSurface* surface = device().cursorSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(device().cursorInfo().width, 4);
    EXPECT_EQ(device().cursorInfo().height, 3);
    const GfxSurfaceDesc desc = surface->desc();
    EXPECT_EQ(desc.format, GFX_FORMAT_A8R8G8B8);
    EXPECT_EQ(desc.pool, GFX_POOL_SCRATCH);
    GfxLockedRect locked;
    ASSERT_EQ(surface->lockRect(&locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    uint32_t pixel = 0;
    // The last pixel of the 4 by 3 picture: row 2, column 3, four bytes a pixel, so 12 bytes into
    // the third row. Rows are stepped by the pitch, which may be wider than the 16 bytes of
    // pixels.
    std::memcpy(&pixel, locked.bits + locked.pitch * 2 + 3 * 4, 4);
    EXPECT_EQ(pixel, 0x80FF0000u) << "the picture's pixels, alpha kept";
    ASSERT_EQ(surface->unlockRect(), GFX_OK);
    EXPECT_EQ(fixture.callCount("setCursorProperties"), 1);
}

TEST_F(VideoCursor, TheHardwareCursorIsShownOnlyWhenTheGameDrawsNoCursorOfItsOwn)
{
    struct Case {
        int32_t customCursor;
        std::vector<std::string> calls;
    };
    // Any value but zero means the game draws its own cursor, negative ones included. The picture
    // is still handed to the device then, but showCursor is not called.
    const Case cases[] = {
        {1, {"setCursorProperties(0, 0, 0)"}},
        {-3, {"setCursorProperties(0, 0, 0)"}},
        {0, {"setCursorProperties(0, 0, 0)", "showCursor(1)"}},
    };
    writeCursor("pointer", pointerPicture(16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customCursor);
        fixture.host.cursorSetting = c.customCursor;
        // Cleared on each pass, so the calls compared below belong to this setting alone.
        fixture.system->log().clear();
        device().UpdateMouseSurf();
        std::vector<std::string> calls = cursorCalls();
        // The surface's number is the null device's; only the call matters.
        for (std::string& call : calls)
            if (call.starts_with("setCursorProperties"))
                call = "setCursorProperties(0, 0, 0)";
        EXPECT_EQ(calls, c.calls);
    }
    // The count covers the last pass, which reuses the surface an earlier pass made.
    EXPECT_EQ(fixture.callCount("createOffscreenPlainSurface"), 0) << "the surface is made once";
}

TEST_F(VideoCursor, ANameThatLeavesTheCursorFolderIsRefused)
{
    // The picture exists, so "../cursor/pointer" would lead to a real file. The refusal therefore
    // comes from the name and not from a missing picture.
    writeCursor("pointer", pointerPicture(16));
    for (const char* name : {"../cursor/pointer", "sub/pointer", "sub\\pointer", "/tmp/pointer", "..", ""}) {
        SCOPED_TRACE(name);
        const int32_t records = fixture.log->recordCount();
        EXPECT_EQ(device().CreateMouseSurf(name), GFX_ERR_INVALID_CALL);
        // Exactly one new record: the name is turned down before the "Cursor path" line that an
        // accepted name gets.
        EXPECT_EQ(fixture.log->recordCount(), records + 1);
        EXPECT_EQ(fixture.lastLine(), "VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile");
        EXPECT_EQ(device().cursorSurface(), nullptr);
    }
}

TEST_F(VideoCursor, EachFailingStepIsLoggedAndTheDeviceKeepsNoCursor)
{
    // An empty file text means no picture is written, "png" stands for a real picture, and other
    // text is written as the file's content. A null script leaves the device calls to succeed.
    struct Case {
        const char* what;
        std::string file;
        std::function<void(NullScript&)> script;
        const char* line;
    };
    // The cases follow the order of loading: read the picture's header, create the surface, fill
    // it. The first two share a log line because a missing file and an unreadable one both stop at
    // the header.
    const Case cases[] = {
        {"no picture", "", nullptr, "VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile"},
        {"not a picture", "just text, no image", nullptr, "VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile"},
        {"no surface", "png",
         [](NullScript& script) { script.failNext("createOffscreenPlainSurface", GFX_ERR_OUT_OF_VIDEO_MEMORY); },
         "VideoDevice.CreateMouseSurf CreateOffscreenPlainSurface"},
        {"a surface that cannot be filled", "png",
         [](NullScript& script) { script.failNext("lockRect", GFX_ERR_INVALID_CALL); },
         "VideoDevice.CreateMouseSurf D3DXLoadSurfaceFromFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so a picture written for one cannot be found by the next.
        test::TempDir own;
        fixture.host.paths.set(PATH_WORK_FOLDER, own.path());
        if (c.file == "png") {
            ImageBuffer picture = pointerPicture(16);
            ASSERT_TRUE(writePngFile(picture, own.file("cursor/arrow.png")));
        } else if (!c.file.empty()) {
            own.write("cursor/arrow.png", c.file);
        }
        if (c.script)
            c.script(fixture.system->script());
        EXPECT_NE(device().CreateMouseSurf("arrow"), GFX_OK);
        EXPECT_EQ(fixture.lastLine(), c.line);
        // In the last case the surface had already been created when filling it failed, and it
        // must not be left behind as the cursor.
        EXPECT_EQ(device().cursorSurface(), nullptr);
    }
    fixture.system->log().clear();
    // The work folder is still the last case's, which never held a pointer picture, so this load
    // fails too. Without a surface the device gets no setCursorProperties call.
    device().UpdateMouseSurf();
    EXPECT_EQ(fixture.lastLine(), "VideoDevice.UpdateMouseSurf CreateMouseSurf");
    EXPECT_EQ(fixture.callCount("setCursorProperties"), 0);
}

TEST_F(VideoCursor, AFailureThatRepeatsEveryFrameIsLoggedOnceUntilItsCauseChanges)
{
    // One failed update gives three lines: the path tried, the step that failed, and the caller's
    // own report.
    const std::vector<std::string> missingPointer = {
        "Cursor path: [" + work.file("cursor/pointer.png") + "]",
        "VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile",
        "VideoDevice.UpdateMouseSurf CreateMouseSurf",
    };
    // Takes the log's text from a given record onward, so each stage below is compared without the
    // lines of earlier ones.
    const auto linesSince = [this](int32_t first) {
        std::vector<std::string> lines;
        for (int32_t i = first; i < fixture.log->recordCount(); ++i)
            lines.push_back(fixture.log->record(i).text);
        return lines;
    };
    int32_t first = fixture.log->recordCount();
    for (int frame = 0; frame < 100; ++frame)
        device().UpdateMouseSurf();
    EXPECT_EQ(linesSince(first), missingPointer) << "a hundred frames without cursor/pointer.png";

    // Another name is another cause; going back to the first is a change too.
    first = fixture.log->recordCount();
    // The first call logs the path and the failed step, the second nothing. The first update then
    // fails on "pointer" and logs its three lines again, and the second update is silent: five
    // lines in all.
    EXPECT_NE(device().CreateMouseSurf("arrow"), GFX_OK);
    EXPECT_NE(device().CreateMouseSurf("arrow"), GFX_OK);
    device().UpdateMouseSurf();
    device().UpdateMouseSurf();
    const std::vector<std::string> arrowThenPointer = {
        "Cursor path: [" + work.file("cursor/arrow.png") + "]",
        "VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile",
        missingPointer[0], missingPointer[1], missingPointer[2],
    };
    EXPECT_EQ(linesSince(first), arrowThenPointer);

    // The same name failing in another way is told.
    fixture.system->script().failNext("createOffscreenPlainSurface", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    writeCursor("pointer", pointerPicture(16));
    first = fixture.log->recordCount();
    device().UpdateMouseSurf();
    // The path line is absent because the name has not changed since the last failure. Only the
    // failing step is new, and the caller's report comes with it.
    EXPECT_EQ(linesSince(first), (std::vector<std::string>{"VideoDevice.CreateMouseSurf CreateOffscreenPlainSurface",
                                                           "VideoDevice.UpdateMouseSurf CreateMouseSurf"}));

    // Once the cursor is made, a failure of the same name is news again.
    device().UpdateMouseSurf();
    // The scripted failure was used up by the call before, so this update makes the cursor from
    // the picture now in the folder.
    ASSERT_NE(device().cursorSurface(), nullptr);
    first = fixture.log->recordCount();
    EXPECT_NE(device().CreateMouseSurf("arrow"), GFX_OK);
    // The path and the failed step. The caller's line is missing because CreateMouseSurf was
    // called directly.
    EXPECT_EQ(linesSince(first).size(), 2u);
}

TEST(VideoCursorWithoutDevice, NothingHappens)
{
    test::DeviceFixture fixture;
    // Starts the video side without device().initialize(), the step makeDevice adds, so no
    // graphics device exists here.
    ASSERT_TRUE(fixture.startAndInitialize(test::DeviceFixture::windowed()));
    EXPECT_EQ(fixture.device().CreateMouseSurf("pointer"), GFX_ERR_INVALID_CALL);
    fixture.device().UpdateMouseSurf();
    // Without a device the update gives up before trying to load, so it does not report a failed
    // cursor.
    EXPECT_FALSE(fixture.logged("VideoDevice.UpdateMouseSurf CreateMouseSurf"));
}

} // namespace
} // namespace kv
