/*
 * Computes a dome-shaped grid of vertices, moves it with its triangle indices into device buffers
 * and draws it. readSkySettings comes before build, which makes the vertices; allocate then fills
 * the buffers, and draw calls it when that has not been done. The indices follow the current
 * settings but the vertices those of the last build, so changed settings need a new build.
 */
#include "render/pass/sky/SkyDome.h"

#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/batch/BatchTarget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

using namespace platform;

namespace {

// Past this texture radius the sky picture is pulled in towards the rim, so
// the rim's coordinates stay near the picture's edge.
constexpr double SKY_TEXTURE_KNEE = 0.435;

// Up to the knee the radius is the cosine itself; past it a square term takes over: a cosine of
// 0.5 gives 9 * 0.01 + 0.435 = 0.525, and 1 gives 3.675.
double skyTextureRadius(double elevation)
{
    const double c = std::cos(elevation);
    return c > SKY_TEXTURE_KNEE ? 9.0 * (c - 0.4) * (c - 0.4) + SKY_TEXTURE_KNEE : c;
}

} // namespace

void SkyDome::readSkySettings(const IniConfig& settings)
{
    settings_ = SkySettings::read(settings);
}

bool SkyDome::build()
{
    release();
    const int32_t w = settings_.wSegments;
    const int32_t h = settings_.hSegments;
    // The counts stay 0 when the resize fails, and allocate refuses a dome without vertices.
    vertexCount_ = 0;
    triangleCount_ = 0;
    if (!stream_.resize(w * h))
        return logger().error("Cannot build sky dome: out of memory for %i vertices", w * h);
    vertexCount_ = w * h;
    triangleCount_ = (2 * w - 2) * (h - 1);

    const double radius = settings_.radius;
    const double eye = settings_.eyeHeight;
    // The rim is the elevation where the sphere stands radius - height above its centre: a height
    // of half the radius gives asin(0.5), or 30 degrees. The top then lies at eyeHeight and the
    // rim `height` below it.
    const double rim = std::asin((radius - settings_.height) / radius);
    const double ringStep = (std::numbers::pi / 2.0 - rim) / (h - 1);
    // The last column falls on the first to close the circle, so w columns make w - 1 quads a
    // ring. Both steps divide by a count less one, so at least two rings and two columns are
    // needed.
    const double columnStep = -2.0 * std::numbers::pi / (w - 1);
    const double jitter = settings_.noise * columnStep;
    for (int32_t i = 0; i < h; ++i) {
        const double elevation = rim + i * ringStep;
        const double ringRadius = radius * std::cos(elevation);
        const double y = radius * std::sin(elevation) - radius + eye;
        const double textureRadius = skyTextureRadius(elevation);
        for (int32_t j = 0; j < w; ++j) {
            const double angle = j * columnStep;
            // Noise shifts only the texture angle, by up to `noise` columns either way; the
            // positions stay regular.
            const double textureAngle = angle + (2.0 * randomUnit() - 1.0) * jitter;
            Vertex_KvMS_D& vertex = stream_[i * w + j];
            vertex.position = {static_cast<float>(ringRadius * std::sin(angle)), static_cast<float>(y),
                static_cast<float>(ringRadius * std::cos(angle))};
            vertex.texCoord0 = {static_cast<float>(textureRadius * std::sin(textureAngle)),
                static_cast<float>(textureRadius * std::cos(textureAngle))};
        }
    }
    return true;
}

bool SkyDome::allocate(const BufferDevice& device)
{
    if (allocated_)
        return true;
    if (!device.device)
        return false;
    // A dome never built has nothing to put in a buffer.
    if (vertexCount_ == 0 || (!stream_.gpuAllocated() && !KvMeshStream::allocateGPU(stream_, device, 0)))
        return logger().error("Cannot create sky vertex buffer");
    if (!indices_.allocated()) {
        if (!indices_.allocate(device, triangleCount_ * 3))
            return logger().error("Cannot allocate sky index buffer");
        if (!fillIndices()) {
            // An unfilled buffer must not pass for a filled one next time.
            (void)indices_.release();
            return logger().error("Cannot lock sky sphere index buffer");
        }
    }
    allocated_ = true;
    unsent_ = true;
    return true;
}

// With 5 columns the first quad becomes 0, 1, 5 and 5, 1, 6. Indices have 16 bits, so the grid can
// hold at most 65536 vertices.
bool SkyDome::fillIndices()
{
    auto* out = static_cast<uint16_t*>(indices_.lock(0));
    if (!out)
        return false;
    const int32_t w = settings_.wSegments;
    const int32_t h = settings_.hSegments;
    for (int32_t i = 0; i + 1 < h; ++i) {
        for (int32_t j = 0; j + 1 < w; ++j) {
            const auto a = static_cast<uint16_t>(i * w + j);
            const auto b = static_cast<uint16_t>((i + 1) * w + j);
            for (const uint16_t index : {a, static_cast<uint16_t>(a + 1), b, b, static_cast<uint16_t>(a + 1),
                     static_cast<uint16_t>(b + 1)})
                *out++ = index;
        }
    }
    indices_.unlock();
    return true;
}

void SkyDome::release()
{
    (void)indices_.release();
    (void)stream_.releaseBuffer();
    allocated_ = false;
}

bool SkyDome::draw(BatchTarget& target, double now)
{
    DeviceStateCache& cache = target.stateCache();
    GfxDevice* device = cache.device();
    if (!device)
        return false;
    if (!allocated_ && !allocate(target.batchBufferDevice()))
        return false;
    // After new buffers were made, the cache has to forget the ones it sent before the selects
    // below rely on it.
    if (unsent_) {
        cache.forgetSentBuffers();
        unsent_ = false;
    }
    if (!stream_.vertexBuffer().select(cache) || !indices_.select(cache))
        return false;
    lastDrawTime_ = now;
    target.commitForDraw(false);
    return gfxSucceeded(
        device->drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, vertexCount_, 0, triangleCount_));
}

} // namespace kv
