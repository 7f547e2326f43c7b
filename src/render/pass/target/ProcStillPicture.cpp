/*
 * Sizes a target from the back buffer, blackens it and copies frames in, loading on demand.
 */
#include "render/pass/target/ProcStillPicture.h"

namespace kv {

ProcStillPicture::ProcStillPicture(const TextureEnvironment& environment) : ProcHDR(environment, NAME) {}

bool ProcStillPicture::load()
{
    if (refuseSecondLoad())
        return false;
    if (backBuffer() == nullptr)
        return false;
    setupFromBackBuffer(0);
    if (!ProcHDR::load())
        return false;
    clearToBlack();
    setAlpha(false);
    return true;
}

bool ProcStillPicture::capture(PassContext& render)
{
    if (texture2D() == nullptr && !load())
        return false;
    const bool copied = captureBackBuffer(render);
    // Has to follow the copy: captureBackBuffer() marks the target as having alpha even when it
    // fails.
    setAlpha(false);
    return copied;
}

} // namespace kv
