// What item particle effects ask of the layer: the records gathered so far
// drawn before an effect draws over them, the transforms an effect on the
// screen draws with, and every effect let go at once.
#include "core/math/ScreenTransforms.h"
#include "render/device/DeviceMatrix.h"
#include "render/frame/RenderCore.h"
#include "render/resource/shader/ShaderCore.h"
#include "ui/StillFrameData.h"

namespace kv {
namespace {

// Scene units to virtual-screen units: 100 to one, y upwards from the
// bottom of the 768-unit screen.
Matrix4 sceneToVirtualScreen()
{
    Matrix4 matrix = Matrix4::translation(0.0f, 768.0f, 0.0f);
    matrix.m[0][0] = 100.0f;
    matrix.m[1][1] = -100.0f;
    return matrix;
}

// The inverse of a matrix that only scales each axis and moves.
Matrix4 invertScaleAndMove(const Matrix4& matrix)
{
    Matrix4 inverse = Matrix4::identity();
    for (int32_t axis = 0; axis < 3; ++axis) {
        const float scale = matrix.m[axis][axis];
        inverse.m[axis][axis] = scale != 0.0f ? 1.0f / scale : 0.0f;
        inverse.m[3][axis] = -matrix.m[3][axis] * inverse.m[axis][axis];
    }
    return inverse;
}

} // namespace

void StillFrameData::flushPendingDrawRecords()
{
    if (!render_)
        return;
    flushDrawRecords();
    for (DrawGroup& group : groups_[collecting_])
        group.records.clear();
}

void StillFrameData::reloadScreenTransforms()
{
    if (!render_)
        return;
    const Matrix4 view = sceneToVirtualScreen() * virtualScreenToClip();
    ShaderCameraMatrices screen;
    screen.view = toGfxMatrix(view);
    screen.viewInverse = toGfxMatrix(invertScaleAndMove(view));
    screen.projection = toGfxMatrix(halfPixelOffset());
    screen.viewProjection = toGfxMatrix(view * halfPixelOffset());
    ShaderCore& shaders = render_->shaders();
    shaders.updateGlobals(shaders.globals().time, &screen);
}

void StillFrameData::releaseParticles()
{
    root_->particles.remove();
    for (const auto& item : items_)
        item->particles.remove();
}

} // namespace kv
