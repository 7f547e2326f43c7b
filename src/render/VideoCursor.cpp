// The hardware cursor: a picture of the work folder's cursor folder, held in
// a surface the device takes its cursor from.
#include "core/file/ContainedPath.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/stream/FileStream.h"
#include "render/RenderHost.h"
#include "render/VideoCore.h"
#include "render/VideoDevice.h"
#include "render/texture/TexturePixels.h"

#include <vector>

namespace kv {

using namespace platform;

namespace {

// A cursor picture is small; anything larger is not one.
constexpr int32_t MAX_CURSOR_FILE_BYTES = 16 << 20;

// The name comes from scripts: it must name a file of the cursor folder,
// not a path that leads elsewhere.
bool isCursorName(const std::string& name)
{
    return isContainedPath(name) && name.find_first_of("/\\") == std::string::npos;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    const std::unique_ptr<FileStream> file = FileStream::openRead(path);
    if (!file)
        return false;
    const int32_t size = file->size();
    if (size <= 0 || size > MAX_CURSOR_FILE_BYTES)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return file->read(bytes.data(), size) == size;
}

} // namespace

GfxResult VideoDevice::CreateMouseSurf(const std::string& name)
{
    if (!device_)
        return GFX_ERR_INVALID_CALL;
    // The input core asks for the cursor after every read: a name that keeps
    // failing the same way is told once, until it changes or works.
    const auto fail = [this, &name](const char* text, GfxResult result) {
        if (cursorFailure_.fail(name, text))
            logger().error("%s", text);
        return result;
    };
    if (!isCursorName(name))
        return fail("VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile", GFX_ERR_INVALID_CALL);
    const std::string path = core_.host().renderPaths().get(PATH_WORK_FOLDER) + "/cursor/" + name + ".png";
    if (!cursorFailure_.repeats(name))
        logger().info("Cursor path: [%s]", path.c_str());
    std::vector<uint8_t> bytes;
    TextureFileInfo info;
    std::string why;
    if (!readFile(path, bytes) || !TextureFileInfo::read(bytes.data(), bytes.size(), &info, &why))
        return fail("VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile", GFX_ERR_INVALID_CALL);
    std::unique_ptr<GfxSurface> surface;
    const GfxResult created =
        device_->createOffscreenPlainSurface(info.width, info.height, GFX_FORMAT_A8R8G8B8, GFX_POOL_SCRATCH, &surface);
    if (gfxFailed(created))
        return fail("VideoDevice.CreateMouseSurf CreateOffscreenPlainSurface", created);
    // The whole picture, unscaled, as the surface holds it.
    ImageBuffer image;
    TexturePixels pixels;
    if (decodeImage(bytes.data(), bytes.size(), image, true))
        pixels = TexturePixels::fromImage(image);
    GfxLockedRect locked;
    GfxResult loaded = GFX_ERR_INVALID_CALL;
    if (pixels.width() == info.width && pixels.height() == info.height &&
        gfxSucceeded(loaded = surface->lockRect(&locked, nullptr, 0))) {
        const bool written = pixels.write(GFX_FORMAT_A8R8G8B8, locked);
        const GfxResult unlocked = surface->unlockRect();
        loaded = !written ? GFX_ERR_INVALID_CALL : unlocked;
    }
    if (gfxFailed(loaded))
        return fail("VideoDevice.CreateMouseSurf D3DXLoadSurfaceFromFile", loaded);
    cursor_ = std::move(surface);
    cursorInfo_ = info;
    cursorFailure_.clear();
    return GFX_OK;
}

void VideoDevice::UpdateMouseSurf()
{
    if (!device_)
        return;
    constexpr const char* DEFAULT_CURSOR = "pointer";
    if (!cursor_ && gfxFailed(CreateMouseSurf(DEFAULT_CURSOR))) {
        if (cursorFailure_.lastWasNews())
            logger().error("VideoDevice.UpdateMouseSurf CreateMouseSurf");
        return;
    }
    constexpr const char* PROPERTIES_FAILED = "VideoDevice.UpdateMouseSurf SetCursorProperties";
    if (gfxSucceeded(device_->setCursorProperties(0, 0, cursor_.get())))
        cursorFailure_.clear();
    else if (cursorFailure_.fail(DEFAULT_CURSOR, PROPERTIES_FAILED))
        logger().error("%s", PROPERTIES_FAILED);
    if (customCursor() == 0)
        device_->showCursor(true);
}

int32_t VideoDevice::customCursor() const
{
    return core_.host().customCursor();
}

void VideoDevice::showCursor(bool show)
{
    if (device_)
        device_->showCursor(show);
}

} // namespace kv
