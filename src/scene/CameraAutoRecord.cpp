/*
 * Moves the saved state of an automatic camera to and from a stream. The order of fields in write
 * is the stored layout, and read repeats it, so a change to one needs the same change in the
 * other.
 */
#include "scene/CameraAutoRecord.h"

#include "core/math/MathFields.h"

namespace kv {

namespace {

// The automatic camera's smoother settings when the settings file sets none.
constexpr int32_t AUTO_SMOOTH_COUNT = 3;
constexpr float AUTO_SMOOTH_DELAY = 0.9f;
constexpr float AUTO_SMOOTH_STEP = 0.1f;

} // namespace

CameraAutoRecord::CameraAutoRecord()
{
    for (VectorSmoother* smoother : {&targetSmoother, &positionSmoother, &flyerSmoother})
        smoother->resize(AUTO_SMOOTH_COUNT, AUTO_SMOOTH_DELAY, AUTO_SMOOTH_STEP);
}

CameraAutoRecord::~CameraAutoRecord()
{
    targetSmoother.release();
    positionSmoother.release();
    flyerSmoother.release();
}

int32_t CameraAutoRecord::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // The camera bodies go out as raw blocks of BODY_SIZE bytes, not field by field, so their
    // contents are not interpreted here.
    out(flags).bytes(current.data(), BODY_SIZE).bytes(currentEnd.data(), BODY_SIZE).string16(mask);
    out.record(targetSmoother).record(positionSmoother).record(flyerSmoother);
    out(lastPosition).string16(areaMask)(chosenIndex)(chosenScore)(chosenParam)(chosenType);
    out.bytes(chosenCamera.data(), BODY_SIZE).bytes(chosenCameraEnd.data(), BODY_SIZE);
    return out.result();
}

int32_t CameraAutoRecord::read(DataStream& stream)
{
    // Fields are read into a separate record, because a stream that ends halfway would otherwise
    // leave this one part old and part new.
    CameraAutoRecord loaded;
    FieldReader in(stream, "automatic camera");
    in(loaded.flags).bytes(loaded.current.data(), BODY_SIZE).bytes(loaded.currentEnd.data(), BODY_SIZE);
    in.string16(loaded.mask);
    in.record(loaded.targetSmoother).record(loaded.positionSmoother).record(loaded.flyerSmoother);
    in(loaded.lastPosition).string16(loaded.areaMask);
    in(loaded.chosenIndex)(loaded.chosenScore)(loaded.chosenParam)(loaded.chosenType);
    in.bytes(loaded.chosenCamera.data(), BODY_SIZE).bytes(loaded.chosenCameraEnd.data(), BODY_SIZE);
    // One check covers the whole chain of reads; it must come before the copy.
    if (in.failed())
        return in.result();
    *this = loaded;
    return in.result();
}

} // namespace kv
