// Particle quads: two half-axes per particle from its orientation mode and
// the camera, six vertices of two triangles each.
#include "render/pass/batch/DXPrimitiveBatch.h"

#include "core/util/PackColor.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/resource/shader/ShaderCore.h"

#include "core/math/Matrix3.h"

namespace kv {

namespace {

// Screen-space particles keep these default axes; for the others addParticles fills in the
// camera's.
struct CameraAxes {
    Vector3 right {1.0f, 0.0f, 0.0f};
    Vector3 up {0.0f, 1.0f, 0.0f};
    Vector3 forward {0.0f, 0.0f, 1.0f};
    Vector3 eye;
};

Vector3 matrixRow(const platform::GfxMatrix& m, int row)
{
    return {m.at(row, 0), m.at(row, 1), m.at(row, 2)};
}

// Both reach from the particle's centre to an edge, so a half-axis of length 2 makes a quad 4
// units across.
struct QuadAxes {
    Vector3 a;
    Vector3 b;
};

constexpr Vector3 WORLD_UP {0.0f, 1.0f, 0.0f};

// Turned in the camera plane by the direction, stretched by length along the
// velocity and by width across it.
QuadAxes velocityTurnedAxes(const ParticleRecord& particle, const CameraAxes& camera)
{
    const Vector3& dir = particle.direction;
    const Matrix3 p {{{dir.x, dir.y, dir.z}, {-dir.y, dir.x, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    const Matrix3 c {{camera.right, camera.up, camera.forward}};
    const Vector3 v = normalized(particle.velocity);
    const Vector3 m1 = -v;
    const Vector3 m2 = normalized(cross(v, camera.forward));
    const Vector3 m3 = normalized(cross(m1, m2));
    const Matrix3 m {{m1, m2, m3}};
    const Matrix3 s {{m1 * particle.length, m2 * particle.width, m3 * particle.width}};
    // Vectors are rows here, so the product reads from the left: p * c is the camera's axes turned
    // by the direction, the inverse of m expresses them along m1, m2 and m3, and s puts them back
    // together with each of those stretched.
    const Matrix3 q = p * c * invertMatrix3(m) * s;
    return {q.row[0], -q.row[1]};
}

QuadAxes quadAxes(const ParticleRecord& particle, int32_t orientationMode, const CameraAxes& camera)
{
    switch (orientationMode) {
    case PARTICLE_FACING_EYE: {
        // Uses the particle's own line of sight instead of the camera's forward axis, so quads at
        // the edge of the picture turn towards the eye as well.
        const Vector3 toParticle = normalized(particle.position - camera.eye);
        const Vector3 side = normalized(cross(WORLD_UP, toParticle));
        return {side * particle.width, cross(toParticle, side) * particle.length};
    }
    // Both modes build the same quad: width across the velocity as the camera sees it, length
    // against the velocity.
    case PARTICLE_ALONG_VELOCITY:
    case PARTICLE_ALONG_VELOCITY_TRAIL: {
        const Vector3 v = normalized(particle.velocity);
        return {normalized(cross(v, camera.forward)) * particle.width, -v * particle.length};
    }
    case PARTICLE_VELOCITY_TURNED:
        return velocityTurnedAxes(particle, camera);
    case PARTICLE_FLAT: {
        // The second axis follows the velocity as the velocity modes do; the
        // first lies flat across it and keeps unit length.
        const Vector3 b = -normalized(particle.velocity) * particle.length;
        return {normalized(cross(-b, WORLD_UP)), b};
    }
    // Takes PARTICLE_FACING_DIRECTION and every value without a case. The direction is given in
    // camera axes: with the default axes (0, 1, 0) makes the second axis point up and the first
    // point to negative x.
    default: {
        const Vector3& dir = particle.direction;
        const Vector3 w = camera.right * dir.x + camera.up * dir.y + camera.forward * dir.z;
        return {cross(-w, camera.forward) * particle.width, w * particle.length};
    }
    }
}

// Two triangles sharing the diagonal from (-1, 1) to (1, -1), both wound the same way. u is 1
// where the sign of a is negative and v is 1 where the sign of b is, so the four tables have to
// change together.
constexpr float CORNER_SIGN_A[6] = {-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, -1.0f};
constexpr float CORNER_SIGN_B[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
constexpr float CORNER_U[6] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
constexpr float CORNER_V[6] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};

} // namespace

bool DXPrimitiveBatch::addParticles(const std::vector<ParticleRecord>& particles, int32_t orientationMode,
    const Material* material, bool screenSpace)
{
    const bool screenFlag = (flags_ & FLAG_SCREEN_PARTICLES) != 0;
    // The pending run was built for the old flag and setupTransforms looks at the flag only when
    // drawing, so the restart has to come before the change.
    if (screenFlag != screenSpace) {
        restartGeneration();
        flags_ = screenSpace ? flags_ | FLAG_SCREEN_PARTICLES : flags_ & ~FLAG_SCREEN_PARTICLES;
    }
    size_t alive = 0;
    for (const ParticleRecord& particle : particles)
        alive += particle.alive ? 1 : 0;
    if (alive == 0)
        return false;
    // Six vertices per particle need 18 position floats, 6 colours and 12 coordinates. The
    // buffer's 50000 vertices therefore hold at most 8333 particles; a bigger layer is refused
    // whole by addVertices.
    std::vector<float> positions(alive * 18);
    std::vector<uint32_t> colours(alive * 6);
    std::vector<float> texCoords(alive * 12);

    CameraAxes camera;
    if (!screenSpace) {
        // The rows of an inverse view matrix are the camera's right, up and forward axes and its
        // position in world space.
        const platform::GfxMatrix& inverseView = target_.shaders().globals().viewInverse;
        camera = {matrixRow(inverseView, 0), matrixRow(inverseView, 1), matrixRow(inverseView, 2),
            matrixRow(inverseView, 3)};
    }
    size_t vertex = 0;
    for (const ParticleRecord& particle : particles) {
        if (!particle.alive)
            continue;
        const QuadAxes axes = quadAxes(particle, orientationMode, camera);
        const uint32_t colour = packColorARGB(particle.colour[0], particle.colour[1], particle.colour[2],
            particle.alpha);
        for (int j = 0; j < 6; ++j, ++vertex) {
            Vector3 position = particle.position + axes.a * CORNER_SIGN_A[j] + axes.b * CORNER_SIGN_B[j];
            // One particle unit is 100 screen units, and y is turned to count down from the top of
            // a 768 high screen: (2, 3) becomes (200, 468). As this follows the corner offsets,
            // the quad's size is scaled with it.
            if (screenSpace)
                position = {position.x * 100.0f, 768.0f - position.y * 100.0f, 0.0f};
            positions[vertex * 3] = position.x;
            positions[vertex * 3 + 1] = position.y;
            positions[vertex * 3 + 2] = position.z;
            // u and v name one corner of the particle's cell in the texture, and texWidth and
            // texHeight reach to the opposite one.
            texCoords[vertex * 2] = particle.u + CORNER_U[j] * particle.texWidth;
            texCoords[vertex * 2 + 1] = particle.v + CORNER_V[j] * particle.texHeight;
            colours[vertex] = colour;
        }
    }
    const auto count = static_cast<int32_t>(vertex);
    // A layer too big for the buffer, or one that cannot be queued, is
    // simply not drawn this frame.
    (void)addVertices(BATCH_KIND_TRIANGLES, texCoords.data(), nullptr, positions.data(), nullptr, count,
        colours.data(), count, material, nullptr);
    // Says that there were particles alive, not that their vertices were queued.
    return true;
}

} // namespace kv
