/*
 * Finds a bone's block of frames in the mesh's bone-major matrix array, picks two neighbouring
 * frames for the position and blends them.
 */
#include "model/data/BakedFrameSampler.h"

#include "model/ModelPose.h"
#include "model/data/KvMesh.h"

#include <algorithm>
#include <cmath>

namespace kv {

PoseMatrix blendBakedFrames(const PoseMatrix& a, const PoseMatrix& b, float t)
{
    PoseMatrix out;
    blendPoses(out, a, b, t);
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
    // floor keeps negative positions running forward: with 5 frames, -0.25 gives cycle 0.75 and f
    // 3.0, so frame 3 unblended.
    const double cycle = position - std::floor(position);
    const double f = static_cast<double>(frames - 1) * cycle;
    const size_t k = std::min(static_cast<size_t>(f), frames - 1);
    // A tiny negative position can round cycle up to 1.0; next then stays on the last frame.
    const size_t next = std::min(k + 1, frames - 1);
    out = blendBakedFrames(mesh.bakedMatrices[first + k], mesh.bakedMatrices[first + next],
        static_cast<float>(f - static_cast<double>(k)));
    return true;
}

} // namespace kv
