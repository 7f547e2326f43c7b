#include "model/data/BakedFrameSampler.h"

#include "model/data/KvMesh.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

Vector3 mixBakedVector(const Vector3& a, const Vector3& b, float t)
{
    return a * (1.0f - t) + b * t;
}

} // namespace

PoseMatrix blendBakedFrames(const PoseMatrix& a, const PoseMatrix& b, float t)
{
    PoseMatrix out;
    for (int r = 0; r < 3; ++r)
        out.rotation.row[r] = mixBakedVector(a.rotation.row[r], b.rotation.row[r], t);
    out.origin = mixBakedVector(a.origin, b.origin, t);
    return out;
}

bool sampleBakedFrame(const KvMesh& mesh, int32_t bone, double position, PoseMatrix& out)
{
    const size_t frames = mesh.bakedFrameCount;
    if (frames == 0 || bone < 0)
        return false;
    const size_t first = static_cast<size_t>(bone) * frames;
    if (first + frames > mesh.bakedMatrices.size() || !std::isfinite(position))
        return false;
    const double cycle = position - std::floor(position);
    const double f = static_cast<double>(frames - 1) * cycle;
    const size_t k = std::min(static_cast<size_t>(f), frames - 1);
    const size_t next = std::min(k + 1, frames - 1);
    out = blendBakedFrames(mesh.bakedMatrices[first + k], mesh.bakedMatrices[first + next],
        static_cast<float>(f - static_cast<double>(k)));
    return true;
}

} // namespace kv
