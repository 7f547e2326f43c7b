/*
 * Holds the virtual screen's fixed matrices, built at compile time and handed out by reference.
 */
#include "core/math/ScreenTransforms.h"

namespace kv {
namespace {

constexpr Matrix4 makeScreenQuad()
{
    // Corner (0.5, 0.5) lands on (512 + 512, 384 + 384) = (1024, 768), and (-0.5, -0.5) on (0, 0).
    Matrix4 matrix = Matrix4::translation(512.0f, 384.0f, 0.0f);
    matrix.m[0][0] = 1024.0f;
    matrix.m[1][1] = 768.0f;
    return matrix;
}

constexpr Matrix4 makeScreenToClip()
{
    // (0, 0) maps to (-1, 1) and (1024, 768) to (1, -1).
    Matrix4 matrix = Matrix4::translation(-1.0f, 1.0f, 0.0f);
    matrix.m[0][0] = 1.0f / 512.0f;
    matrix.m[1][1] = -1.0f / 384.0f;
    return matrix;
}

constexpr Matrix4 SCREEN_QUAD = makeScreenQuad();
constexpr Matrix4 SCREEN_TO_CLIP = makeScreenToClip();
constexpr Matrix4 HALF_PIXEL = Matrix4::translation(-1.0f / 2048.0f, 1.0f / 1536.0f, 0.0f);

} // namespace

const Matrix4& screenQuadTransform()
{
    return SCREEN_QUAD;
}

const Matrix4& virtualScreenToClip()
{
    return SCREEN_TO_CLIP;
}

const Matrix4& halfPixelOffset()
{
    return HALF_PIXEL;
}

} // namespace kv
