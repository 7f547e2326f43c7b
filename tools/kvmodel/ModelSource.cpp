#include "kvmodel/ModelSource.h"

#include "common/ModelRuleLines.h"
#include "common/SourceWords.h"
#include "scene/light/KvLight.h"
#include "scene/light/SceneModelLight.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {
namespace {

using tools::lineError;
using tools::parseFloat;

constexpr int32_t SOURCE_FORMAT_PLAIN = 4; // D+Normal; +1 weights, +2 colour, +4 binormals
constexpr int32_t SOURCE_FORMAT_WEIGHTS = 1;
constexpr int32_t SOURCE_FORMAT_COLOUR = 2;
constexpr int32_t SOURCE_FORMAT_BINORMALS = 4;
constexpr int32_t MAX_LIMB_BONES = 99;
// Stored bone names are 128 bytes with their terminator.
constexpr size_t MAX_BONE_NAME = 127;
// Material kinds run from 0 to 62 (27 is water).
constexpr int32_t MAX_MATERIAL_KIND = 62;
// How models draw a part's faces: 0 its front faces alone, 1 both faces in
// one pass, 2 both faces in two passes, the back ones first.
constexpr int32_t MAX_DRAW_KIND = 2;
constexpr int32_t MAX_CYLINDER_SEGMENTS = 256;
// Texture addressing 1 repeats the picture across the part.
constexpr int32_t SOURCE_TEXTURE_WRAP = 1;
constexpr std::array<const char*, ModelProperty::LIGHT_RULE_COUNT> SOURCE_TIMES_OF_DAY = {"morning", "day", "evening",
                                                                                         "nighttime"};

bool parseSourceInt(const std::string& word, int32_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

// A colour as eight hexadecimal digits, AARRGGBB.
bool parseSourceColour(const std::string& word, uint32_t& value)
{
    if (word.size() != 8)
        return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return error == std::errc() && end == word.data() + word.size();
}

// Reads n numbers from words[first..]; false when any is missing or not a number.
bool sourceFloats(const std::vector<std::string>& words, size_t first, float* out, size_t n)
{
    if (words.size() < first + n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (!parseFloat(words[first + i], out[i]))
            return false;
    }
    return true;
}

// How an element's levels are made beyond their shapes: with binormals (for
// normal maps) and with vertex colours, vertex i taking colour i modulo their
// count.
struct SourceLook {
    bool binormals = false;
    std::vector<uint32_t> colours;
};

// Gathers one stream's vertices and the triangles over them into a mesh.
class SourceMeshBuilder {
public:
    // Every vertex is moved by `at`; `finish` then stores them about the
    // centre of their box, which becomes the mesh's placement.
    SourceMeshBuilder(bool skinned, const SourceLook& look, const Vector3& at = {})
        : stream_(KvMeshStream::create(SOURCE_FORMAT_PLAIN + (skinned ? SOURCE_FORMAT_WEIGHTS : 0) +
                                       (look.colours.empty() ? 0 : SOURCE_FORMAT_COLOUR) +
                                       (look.binormals ? SOURCE_FORMAT_BINORMALS : 0))),
          colours_(look.colours), at_(at)
    {
    }

    // `binormal` runs the way the texture's v grows.
    int32_t vertex(const Vector3& shapePosition, const Vector3& normal, const Vector3& binormal, float u, float v,
                   int32_t bone = 0)
    {
        const Vector3 position {shapePosition.x + at_.x, shapePosition.y + at_.y, shapePosition.z + at_.z};
        const int32_t index = stream_->append();
        stream_->set(index, VERTEX_POSITION, position);
        stream_->set(index, VERTEX_NORMAL, normal);
        stream_->set(index, VERTEX_BINORMAL, binormal);
        if (!colours_.empty())
            stream_->set(index, VERTEX_COLOR, colours_[static_cast<size_t>(index) % colours_.size()]);
        stream_->set(index, VERTEX_TEXCOORD0, VertexUV {u, v});
        stream_->set(index, VERTEX_BLENDINDICES, static_cast<uint32_t>(bone));
        stream_->set(index, VERTEX_BLENDWEIGHTS, VertexWeights {1.0f, 0.0f, 0.0f, 0.0f});
        low_ = {std::min(low_.x, position.x), std::min(low_.y, position.y), std::min(low_.z, position.z)};
        high_ = {std::max(high_.x, position.x), std::max(high_.y, position.y), std::max(high_.z, position.z)};
        return index;
    }

    void triangle(int32_t a, int32_t b, int32_t c)
    {
        indices_.push_back(static_cast<uint32_t>(a));
        indices_.push_back(static_cast<uint32_t>(b));
        indices_.push_back(static_cast<uint32_t>(c));
    }

    void quad(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    void finish(KvMesh& mesh)
    {
        mesh.release();
        auto part = std::make_unique<KvMeshPart>();
        part->vertexCount = stream_->count();
        part->indexCount = static_cast<int32_t>(indices_.size());
        part->primitiveCount = part->indexCount / 3;
        const Vector3 centre {(low_.x + high_.x) * 0.5f, (low_.y + high_.y) * 0.5f, (low_.z + high_.z) * 0.5f};
        const Vector3 half {(high_.x - low_.x) * 0.5f, (high_.y - low_.y) * 0.5f, (high_.z - low_.z) * 0.5f};
        part->box.halfSize = half;
        part->box.placement.origin = centre;
        mesh.box.halfSize = half;
        mesh.box.placement.origin = centre;
        // The boxes stand in the model's space; the vertices stand in the
        // mesh's own, which the drawing places at the centre.
        mesh.placement.origin = centre;
        for (int32_t i = 0; i < stream_->count(); ++i) {
            Vector3 position;
            (void)stream_->get(i, VERTEX_POSITION, position);
            stream_->set(i, VERTEX_POSITION,
                         Vector3 {position.x - centre.x, position.y - centre.y, position.z - centre.z});
        }
        mesh.parts.push_back(std::move(part));
        mesh.streams.push_back(std::move(stream_));
        mesh.indices = std::move(indices_);
        mesh.flags = KvMesh::FLAG_DATA_LOADED;
    }

private:
    std::unique_ptr<KvMeshStream> stream_;
    std::vector<uint32_t> colours_;
    Vector3 at_;
    std::vector<uint32_t> indices_;
    Vector3 low_ {1e30f, 1e30f, 1e30f};
    Vector3 high_ {-1e30f, -1e30f, -1e30f};
};

void buildSourceBox(KvMesh& mesh, const Vector3& size, const SourceLook& look, const Vector3& at)
{
    SourceMeshBuilder builder(false, look, at);
    const Vector3 h {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    // Per face: the normal and the two axes across it, scaled to the half-size.
    const std::array<std::array<Vector3, 3>, 6> faces = {{
        {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
    }};
    for (const auto& face : faces) {
        const Vector3& n = face[0];
        std::array<int32_t, 4> corner {};
        const std::array<std::array<float, 2>, 4> signs = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
        for (size_t i = 0; i < 4; ++i) {
            const float su = signs[i][0];
            const float sv = signs[i][1];
            const Vector3 p {(n.x + su * face[1].x + sv * face[2].x) * h.x, (n.y + su * face[1].y + sv * face[2].y) * h.y,
                             (n.z + su * face[1].z + sv * face[2].z) * h.z};
            corner[i] = builder.vertex(p, n, face[2], (su + 1.0f) * 0.5f, (sv + 1.0f) * 0.5f);
        }
        builder.quad(corner[0], corner[1], corner[2], corner[3]);
    }
    builder.finish(mesh);
}

void buildSourceCylinder(KvMesh& mesh, float radius, float height, int32_t segments, const SourceLook& look,
                         const Vector3& at)
{
    SourceMeshBuilder builder(false, look, at);
    const Vector3 down {0.0f, -1.0f, 0.0f};
    const Vector3 back {0.0f, 0.0f, 1.0f};
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int32_t i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i);
        const Vector3 n {std::cos(a), 0.0f, std::sin(a)};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        builder.vertex({n.x * radius, 0.0f, n.z * radius}, n, down, u, 1.0f);
        builder.vertex({n.x * radius, height, n.z * radius}, n, down, u, 0.0f);
        if (i > 0)
            builder.quad(2 * i - 2, 2 * i - 1, 2 * i + 1, 2 * i);
    }
    for (const float y : {0.0f, height}) {
        const Vector3 n {0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
        const int32_t centre = builder.vertex({0.0f, y, 0.0f}, n, back, 0.5f, 0.5f);
        int32_t previous = -1;
        for (int32_t i = 0; i <= segments; ++i) {
            const float a = step * static_cast<float>(i);
            const int32_t rim = builder.vertex({std::cos(a) * radius, y, std::sin(a) * radius}, n, back,
                                               0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
            if (previous >= 0)
                builder.triangle(centre, y > 0.0f ? rim : previous, y > 0.0f ? previous : rim);
            previous = rim;
        }
    }
    builder.finish(mesh);
}

void buildSourcePlane(KvMesh& mesh, float width, float depth, const SourceLook& look, const Vector3& at)
{
    SourceMeshBuilder builder(false, look, at);
    const Vector3 up {0.0f, 1.0f, 0.0f};
    const Vector3 back {0.0f, 0.0f, 1.0f};
    const float x = width * 0.5f;
    const float z = depth * 0.5f;
    const int32_t a = builder.vertex({-x, 0.0f, -z}, up, back, 0.0f, 0.0f);
    const int32_t b = builder.vertex({x, 0.0f, -z}, up, back, 1.0f, 0.0f);
    const int32_t c = builder.vertex({x, 0.0f, z}, up, back, 1.0f, 1.0f);
    const int32_t d = builder.vertex({-x, 0.0f, z}, up, back, 0.0f, 1.0f);
    builder.quad(a, d, c, b);
    builder.finish(mesh);
}

// A flat fan upright in x and y, facing +z: its centre first, then its rim
// from the top round through +x, so that vertex colours go centre first.
void buildSourceDisc(KvMesh& mesh, float radius, int32_t segments, const SourceLook& look, const Vector3& at)
{
    SourceMeshBuilder builder(false, look, at);
    const Vector3 front {0.0f, 0.0f, 1.0f};
    const Vector3 down {0.0f, -1.0f, 0.0f};
    const int32_t centre = builder.vertex({0.0f, 0.0f, 0.0f}, front, down, 0.5f, 0.5f);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int32_t i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        (void)builder.vertex({std::sin(a) * radius, std::cos(a) * radius, 0.0f}, front, down,
                             0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a));
    }
    for (int32_t i = 0; i < segments; ++i)
        builder.triangle(centre, centre + 1 + (i + 1) % segments, centre + 1 + i);
    builder.finish(mesh);
}

std::string limbBoneName(int32_t index)
{
    if (index == 0)
        return "root";
    const std::string digits = std::to_string(index);
    return "root_b" + std::string(digits.size() < 2 ? 2 - digits.size() : 0, '0') + digits;
}

// A square tube up y, one ring of four vertices per joint, each ring skinned
// wholly to its bone.
void buildSourceLimb(KvMesh& mesh, int32_t boneCount, float length, const SourceLook& look)
{
    SourceMeshBuilder builder(true, look);
    const Vector3 up {0.0f, 1.0f, 0.0f};
    const float w = length * 0.25f;
    const std::array<std::array<float, 2>, 4> ring = {{{-w, -w}, {w, -w}, {w, w}, {-w, w}}};
    for (int32_t i = 0; i <= boneCount; ++i) {
        const float y = length * static_cast<float>(i);
        const int32_t bone = std::min(i, boneCount - 1);
        for (size_t k = 0; k < ring.size(); ++k) {
            const Vector3 n {ring[k][0] / w, 0.0f, ring[k][1] / w};
            builder.vertex({ring[k][0], y, ring[k][1]}, n, up, static_cast<float>(k) * 0.25f,
                           static_cast<float>(i) / static_cast<float>(boneCount), bone);
        }
        if (i > 0) {
            const int32_t base = (i - 1) * 4;
            for (int32_t k = 0; k < 4; ++k)
                builder.quad(base + k, base + (k + 1) % 4, base + 4 + (k + 1) % 4, base + 4 + k);
        }
    }
    builder.finish(mesh);
    // The part's material declares how many bones skin it, which makes its
    // stream a skinned one on the GPU.
    mesh.parts.back()->material.block.modelMaximum = boneCount;
    // The bones' placements stand in the mesh's space, like its vertices;
    // the offset carries a vertex from there into its bone's own space.
    const Vector3& centre = mesh.placement.origin;
    for (int32_t i = 0; i < boneCount; ++i) {
        MeshBone bone;
        bone.name = limbBoneName(i);
        bone.paletteSlot = static_cast<uint8_t>(i + 1);
        bone.parent = static_cast<uint8_t>(i);
        const Vector3 joint {-centre.x, length * static_cast<float>(i) - centre.y, -centre.z};
        bone.placement.origin = joint;
        bone.offset.origin = {-joint.x, -joint.y, -joint.z};
        bone.bind.translation = {0.0f, i == 0 ? 0.0f : length, 0.0f};
        mesh.bones.push_back(bone);
    }
}

// One bone of a standing figure: its name, its parent's index (-1 for the
// root), its joint in the model's space as fractions of the figure's height,
// and the box it skins, from its joint to `to` (fractions too), `width` wide.
struct FigureBone {
    const char* name;
    int32_t parent;
    Vector3 joint;
    Vector3 to;
    float width;
};

// A root-motion bone: the animation's travel is read from its track and
// moves the model, not the bone.
constexpr uint8_t FIGURE_ROOT_MOTION_FLAG = 0x04;

// The bone from which the figure's bones stand turned half round (below).
constexpr std::string_view FIGURE_TURNED_BONE = "bip01 spine";

// Faces +z, the root at the hips; the names are the ones head tracking and
// the hands' trackers look for. A width of 0 skins nothing (the eyes).
// Head tracking turns a bone's -z axis to what the character looks at, so
// the bones from the spine up stand turned half round about y: their -z is
// the figure's front. The legs keep the model's axes.
constexpr std::array<FigureBone, 20> FIGURE_BONES = {{
    {"bip01", -1, {0.0f, 0.53f, 0.0f}, {0.0f, 0.53f, 0.0f}, 0.0f},
    {"bip01 spine", 0, {0.0f, 0.55f, 0.0f}, {0.0f, 0.63f, 0.0f}, 0.2f},
    {"bip01 spine1", 1, {0.0f, 0.63f, 0.0f}, {0.0f, 0.71f, 0.0f}, 0.21f},
    {"bip01 spine2", 2, {0.0f, 0.71f, 0.0f}, {0.0f, 0.82f, 0.0f}, 0.24f},
    {"bip01 neck", 3, {0.0f, 0.82f, 0.0f}, {0.0f, 0.86f, 0.0f}, 0.06f},
    {"bip01 head", 4, {0.0f, 0.86f, 0.0f}, {0.0f, 0.99f, 0.0f}, 0.12f},
    {"eyel", 5, {-0.025f, 0.93f, 0.055f}, {-0.025f, 0.93f, 0.055f}, 0.0f},
    {"eyer", 5, {0.025f, 0.93f, 0.055f}, {0.025f, 0.93f, 0.055f}, 0.0f},
    {"bip01 l upperarm", 3, {-0.14f, 0.8f, 0.0f}, {-0.14f, 0.63f, 0.0f}, 0.05f},
    {"bip01 l forearm", 8, {-0.14f, 0.63f, 0.0f}, {-0.14f, 0.49f, 0.0f}, 0.045f},
    {"bip01 l hand", 9, {-0.14f, 0.49f, 0.0f}, {-0.14f, 0.43f, 0.0f}, 0.04f},
    {"bip01 r upperarm", 3, {0.14f, 0.8f, 0.0f}, {0.14f, 0.63f, 0.0f}, 0.05f},
    {"bip01 r forearm", 11, {0.14f, 0.63f, 0.0f}, {0.14f, 0.49f, 0.0f}, 0.045f},
    {"bip01 r hand", 12, {0.14f, 0.49f, 0.0f}, {0.14f, 0.43f, 0.0f}, 0.04f},
    {"bip01 l thigh", 0, {-0.06f, 0.53f, 0.0f}, {-0.06f, 0.28f, 0.0f}, 0.08f},
    {"bip01 l calf", 14, {-0.06f, 0.28f, 0.0f}, {-0.06f, 0.04f, 0.0f}, 0.065f},
    {"bip01 l foot", 15, {-0.06f, 0.04f, 0.0f}, {-0.06f, 0.0f, 0.08f}, 0.06f},
    {"bip01 r thigh", 0, {0.06f, 0.53f, 0.0f}, {0.06f, 0.28f, 0.0f}, 0.08f},
    {"bip01 r calf", 17, {0.06f, 0.28f, 0.0f}, {0.06f, 0.04f, 0.0f}, 0.065f},
    {"bip01 r foot", 18, {0.06f, 0.04f, 0.0f}, {0.06f, 0.0f, 0.08f}, 0.06f},
}};

// A box skinned wholly to one bone, spanning the box from `low` to `high`.
void figureBox(SourceMeshBuilder& builder, const Vector3& low, const Vector3& high, int32_t bone)
{
    const Vector3 c {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    const Vector3 h {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
    const std::array<std::array<Vector3, 3>, 6> faces = {{
        {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
    }};
    const std::array<std::array<float, 2>, 4> signs = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (const auto& face : faces) {
        const Vector3& n = face[0];
        std::array<int32_t, 4> corner {};
        for (size_t i = 0; i < 4; ++i) {
            const float su = signs[i][0];
            const float sv = signs[i][1];
            const Vector3 p {c.x + (n.x + su * face[1].x + sv * face[2].x) * h.x,
                             c.y + (n.y + su * face[1].y + sv * face[2].y) * h.y,
                             c.z + (n.z + su * face[1].z + sv * face[2].z) * h.z};
            corner[i] = builder.vertex(p, n, face[2], (su + 1.0f) * 0.5f, (sv + 1.0f) * 0.5f, bone);
        }
        builder.quad(corner[0], corner[1], corner[2], corner[3]);
    }
}

// A standing figure `height` tall of twenty bones, each of its limbs a box
// skinned to its bone; its bind transforms hold each joint about its parent.
void buildSourceFigure(KvMesh& mesh, float height, const SourceLook& look)
{
    SourceMeshBuilder builder(true, look);
    const auto scaled = [height](const Vector3& v) { return Vector3 {v.x * height, v.y * height, v.z * height}; };
    for (size_t i = 0; i < FIGURE_BONES.size(); ++i) {
        const FigureBone& b = FIGURE_BONES[i];
        if (b.width <= 0.0f)
            continue;
        const Vector3 from = scaled(b.joint);
        const Vector3 to = scaled(b.to);
        const float w = b.width * height * 0.5f;
        const Vector3 low {std::min(from.x, to.x) - w, std::min(from.y, to.y), std::min(from.z, to.z) - w};
        const Vector3 high {std::max(from.x, to.x) + w, std::max(from.y, to.y), std::max(from.z, to.z) + w};
        // A flat segment (the feet) still gets some thickness.
        const Vector3 thick {low.x, std::min(low.y, high.y - w), low.z};
        figureBox(builder, thick, high, static_cast<int32_t>(i));
    }
    builder.finish(mesh);
    const int32_t boneCount = static_cast<int32_t>(FIGURE_BONES.size());
    mesh.parts.back()->material.block.modelMaximum = boneCount;
    const Vector3& centre = mesh.placement.origin;
    // Half a turn about y: x and z change sign.
    const Matrix3 halfTurn {{Vector3 {-1.0f, 0.0f, 0.0f}, Vector3 {0.0f, 1.0f, 0.0f}, Vector3 {0.0f, 0.0f, -1.0f}}};
    std::array<bool, FIGURE_BONES.size()> turned {};
    for (size_t i = 0; i < FIGURE_BONES.size(); ++i) {
        const FigureBone& b = FIGURE_BONES[i];
        const bool parentTurned = b.parent >= 0 && turned[static_cast<size_t>(b.parent)];
        turned[i] = parentTurned || std::string_view(b.name) == FIGURE_TURNED_BONE;
        const Vector3 joint = scaled(b.joint);
        const Vector3 parentJoint = b.parent < 0 ? Vector3 {} : scaled(FIGURE_BONES[static_cast<size_t>(b.parent)].joint);
        MeshBone bone;
        bone.name = b.name;
        bone.paletteSlot = static_cast<uint8_t>(i + 1);
        bone.parent = static_cast<uint8_t>(b.parent + 1);
        bone.flagByte = b.parent < 0 ? FIGURE_ROOT_MOTION_FLAG : 0;
        bone.placement.origin = joint - centre;
        if (turned[i])
            bone.placement.rotation = halfTurn;
        bone.offset = bone.placement.inverse();
        // The joint about its parent, in the parent's own axes; the bone
        // that starts the turn carries it.
        bone.bind.translation = parentTurned ? (joint - parentJoint) * halfTurn : joint - parentJoint;
        if (turned[i] && !parentTurned)
            bone.bind.rotation = {0.0f, 1.0f, 0.0f, 0.0f};
        mesh.bones.push_back(bone);
    }
}

// A bone that skins nothing (palette slot 0): a named place on a rigid
// level, at `at` in the model's space, for objects to hang from. Bones stand
// in the mesh's own space, as the vertices do: `at` less the mesh's centre.
// Its bind transform, a root's, places it in the model's space, where a
// skeleton built from the bind transforms puts it.
MeshBone sourceAttachmentBone(const std::string& name, const Vector3& at, const KvMesh& mesh)
{
    const Vector3 local = at - mesh.placement.origin;
    MeshBone bone;
    bone.name = name;
    bone.placement.origin = local;
    bone.offset.origin = -local;
    bone.bind.translation = at;
    return bone;
}

// What an element's "material" line sets on the parts of its levels.
struct SourceMaterial {
    std::optional<int32_t> kind;
    std::optional<std::string> texture;
    std::optional<float> weight;
    std::optional<int32_t> lightClass;
    std::optional<std::array<float, 3>> environment;
    std::optional<std::array<float, 3>> specular;
    std::optional<float> gloss;
    std::optional<int32_t> drawKind;

    void applyTo(KvMesh& mesh) const
    {
        for (const std::unique_ptr<KvMeshPart>& part : mesh.parts) {
            MaterialBlock& block = part->material.block;
            if (kind)
                block.type = *kind;
            if (environment)
                block.environmentColour = *environment;
            if (specular)
                block.specularColour = *specular;
            if (gloss)
                block.gloss = *gloss;
            if (weight)
                block.opacity = *weight;
            if (lightClass)
                block.lightGroup = *lightClass;
            if (drawKind)
                block.drawKind = *drawKind;
            if (texture)
                part->material.sources[MATERIAL_SOURCE_DIFFUSE].setup(*texture, TextureRef::KIND_2D,
                                                                      SOURCE_TEXTURE_WRAP, SOURCE_TEXTURE_WRAP, 0);
        }
    }
};

class ModelSourceParser {
public:
    ModelSourceResult parse(const std::string& text)
    {
        model_ = std::make_unique<KvModelDefault>();
        std::istringstream lines(text);
        std::string line;
        int32_t number = 0;
        while (std::getline(lines, line)) {
            ++number;
            std::vector<std::string> words;
            std::istringstream split(line);
            for (std::string word; split >> word;) {
                if (word[0] == '#')
                    break;
                words.push_back(word);
            }
            if (words.empty())
                continue;
            const std::string problem = take(words);
            if (!problem.empty())
                return {nullptr, lineError(number, problem)};
        }
        return {std::move(model_), {}};
    }

private:
    std::string take(const std::vector<std::string>& words)
    {
        const std::string& key = words[0];
        if (key == "position")
            return sourceFloats(words, 1, &model_->pose.origin.x, 3) ? "" : "position takes <x> <y> <z>";
        if (key == "texture-set")
            return tools::takeTextureSetLine(words, model_->property);
        if (key == "lightset")
            return takeLightSet(words);
        if (key == "rule")
            return tools::takeModelRuleLine(words, model_->property);
        if (key == "element")
            return takeElement(words);
        if (key == "lod")
            return takeLod(words);
        if (key == "material")
            return takeMaterial(words);
        if (key == "colours")
            return takeColours(words);
        if (key == "baked")
            return takeBaked(words);
        if (key == "extra")
            return takeExtra(words);
        if (key == "bone")
            return takeBone(words);
        if (key == "light")
            return takeLight(words);
        if (key == "particle")
            return takeParticle(words);
        if (key == "zone")
            return takeZone(words);
        return "unknown line [" + key + "]";
    }

    std::string takeLightSet(const std::vector<std::string>& words)
    {
        if (words.size() != 3)
            return "lightset takes <time of day> <name>";
        for (size_t i = 0; i < SOURCE_TIMES_OF_DAY.size(); ++i) {
            if (words[1] == SOURCE_TIMES_OF_DAY[i]) {
                model_->property.lightRules[i] = makeShortName(words[2]);
                return {};
            }
        }
        return "unknown time of day [" + words[1] + "]: morning, day, evening or nighttime";
    }

    std::string takeElement(const std::vector<std::string>& words)
    {
        if (words.size() < 2)
            return "element takes <name> [casts] [receives] [model-receives] [bump]";
        auto element = std::make_unique<KvModelElement>();
        element->name = words[1];
        SourceLook look;
        for (size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "casts")
                element->flags |= KvModelElement::FLAG_CASTS_SHADOWS;
            else if (words[i] == "receives")
                element->flags |= KvModelElement::FLAG_RECEIVES_SHADOWS;
            else if (words[i] == "model-receives")
                element->flags |= KvModelElement::FLAG_MODEL_RECEIVES_SHADOWS;
            else if (words[i] == "bump")
                look.binormals = true;
            else
                return "unknown element flag [" + words[i] + "]";
        }
        model_->elements.push_back(std::move(element));
        lastLod_ = -1;
        material_ = {};
        look_ = look;
        bones_.clear();
        return {};
    }

    // colours <AARRGGBB> ...: the vertex colours of the element's levels
    // made after the line.
    std::string takeColours(const std::vector<std::string>& words)
    {
        if (model_->elements.empty())
            return "colours before any element";
        std::vector<uint32_t> colours;
        for (size_t i = 1; i < words.size(); ++i) {
            uint32_t colour = 0;
            if (!parseSourceColour(words[i], colour))
                return "colours takes one or more <AARRGGBB>";
            colours.push_back(colour);
        }
        if (colours.empty())
            return "colours takes one or more <AARRGGBB>";
        look_.colours = std::move(colours);
        return {};
    }

    std::string takeLod(const std::vector<std::string>& words)
    {
        if (model_->elements.empty())
            return "lod before any element";
        int32_t lod = -1;
        if (words.size() < 3 || !parseSourceInt(words[1], lod) || lod < 0 || lod >= KvModelElement::LOD_COUNT)
            return "lod takes <0..2> <shape> ...";
        KvMesh& mesh = model_->elements.back()->lods[static_cast<size_t>(lod)];
        const std::string& shape = words[2];
        // A rigid shape may end in "at <x y z>", where its own origin goes.
        std::vector<std::string> shaped = words;
        Vector3 at {};
        if (shaped.size() >= 7 && shaped[shaped.size() - 4] == "at" && shape != "limb" &&
            shape != "figure") {
            if (!sourceFloats(shaped, shaped.size() - 3, &at.x, 3))
                return "at takes <x> <y> <z>";
            shaped.resize(shaped.size() - 4);
        }
        std::array<float, 3> n {};
        if (shape == "box" && shaped.size() == 6 && sourceFloats(shaped, 3, n.data(), 3)) {
            buildSourceBox(mesh, {n[0], n[1], n[2]}, look_, at);
        } else if (shape == "cylinder" && shaped.size() == 6 && sourceFloats(shaped, 3, n.data(), 2)) {
            int32_t segments = 0;
            if (!parseSourceInt(shaped[5], segments) || segments < 3 || segments > MAX_CYLINDER_SEGMENTS)
                return "cylinder takes <radius> <height> <segments 3..256>";
            buildSourceCylinder(mesh, n[0], n[1], segments, look_, at);
        } else if (shape == "plane" && shaped.size() == 5 && sourceFloats(shaped, 3, n.data(), 2)) {
            buildSourcePlane(mesh, n[0], n[1], look_, at);
        } else if (shape == "disc" && shaped.size() == 5 && sourceFloats(shaped, 3, n.data(), 1)) {
            int32_t segments = 0;
            if (!parseSourceInt(shaped[4], segments) || segments < 3 || segments > MAX_CYLINDER_SEGMENTS)
                return "disc takes <radius> <segments 3..256>";
            buildSourceDisc(mesh, n[0], segments, look_, at);
        } else if (shape == "figure" && words.size() == 4 && sourceFloats(words, 3, n.data(), 1)) {
            if (!bones_.empty())
                return "a figure's bones skin it: bone lines go on rigid elements";
            if (!(n[0] > 0.0f))
                return "figure takes <height above 0>";
            buildSourceFigure(mesh, n[0], look_);
        } else if (shape == "limb" && words.size() == 5 && sourceFloats(words, 4, n.data(), 1)) {
            if (!bones_.empty())
                return "a limb's bones skin it: bone lines go on rigid elements";
            int32_t bones = 0;
            if (!parseSourceInt(words[3], bones) || bones < 1 || bones > MAX_LIMB_BONES)
                return "limb takes <bones 1..99> <length>";
            buildSourceLimb(mesh, bones, n[0], look_);
        } else {
            return "lod shapes: box <x> <y> <z>, cylinder <radius> <height> <segments>, plane <width> <depth>, "
                   "disc <radius> <segments>, each with [at <x> <y> <z>], limb <bones> <length> or figure <height>";
        }
        material_.applyTo(mesh);
        if (shape != "limb" && shape != "figure")
            for (const auto& [name, place] : bones_)
                mesh.bones.push_back(sourceAttachmentBone(name, place, mesh));
        lastLod_ = lod;
        return {};
    }

    // material [kind <n>] [texture <name>] [weight <w>] [light-class <n>]
    // [environment <r g b>] [specular <r g b>] [gloss <g>] [draw-kind <n>]:
    // the element's levels made before and after the line take it.
    std::string takeMaterial(const std::vector<std::string>& words)
    {
        if (model_->elements.empty())
            return "material before any element";
        const char* usage = "material takes [kind <n>] [texture <name>] [weight <w>] [light-class <n>] "
                            "[environment <r g b>] [specular <r g b>] [gloss <g>] [draw-kind <0-2>]";
        if (words.size() < 3)
            return usage;
        for (size_t i = 1; i < words.size();) {
            const std::string& field = words[i];
            const bool colour = field == "environment" || field == "specular";
            const size_t values = colour ? 3 : 1;
            if (i + values >= words.size())
                return usage;
            const std::string& value = words[i + 1];
            int32_t number = 0;
            float real = 0.0f;
            std::array<float, 3> rgb {};
            if (colour && sourceFloats(words, i + 1, rgb.data(), 3))
                (field == "environment" ? material_.environment : material_.specular) = rgb;
            else if (field == "kind" && parseSourceInt(value, number) && number >= 0 && number <= MAX_MATERIAL_KIND)
                material_.kind = number;
            else if (field == "texture" && value.size() <= TextureRef::NAME_LIMIT)
                material_.texture = value;
            else if (field == "weight" && parseFloat(value, real))
                material_.weight = real;
            else if (field == "light-class" && parseSourceInt(value, number))
                material_.lightClass = number;
            else if (field == "gloss" && parseFloat(value, real))
                material_.gloss = real;
            else if (field == "draw-kind" && parseSourceInt(value, number) && number >= 0 && number <= MAX_DRAW_KIND)
                material_.drawKind = number;
            else
                return usage;
            i += 1 + values;
        }
        for (KvMesh& mesh : model_->elements.back()->lods)
            material_.applyTo(mesh);
        return {};
    }

    std::string takeBaked(const std::vector<std::string>& words)
    {
        int32_t frames = 0;
        float speed = 0.0f;
        if (words.size() != 3 || !parseSourceInt(words[1], frames) || frames < 1 || !parseFloat(words[2], speed))
            return "baked takes <frames> <speed>";
        if (lastLod_ < 0)
            return "baked before any lod";
        KvMesh& mesh = model_->elements.back()->lods[static_cast<size_t>(lastLod_)];
        if (!mesh.skinsVertices())
            return "baked frames need a limb";
        mesh.bakedSpeed = speed;
        mesh.bakedFrameCount = static_cast<uint32_t>(frames);
        mesh.bakedMatrices.assign(static_cast<size_t>(frames) * mesh.bones.size(), PoseMatrix {});
        mesh.flags |= KvMesh::FLAG_BAKED;
        return {};
    }

    // bone <name> <x y z>: a bone that skins nothing on the element's rigid
    // levels made before and after the line.
    std::string takeBone(const std::vector<std::string>& words)
    {
        if (model_->elements.empty())
            return "bone before any element";
        Vector3 at {};
        if (words.size() != 5 || !sourceFloats(words, 2, &at.x, 3))
            return "bone takes <name> <x> <y> <z>";
        if (words[1].size() > MAX_BONE_NAME)
            return "bone names have at most 127 characters";
        for (const auto& [name, place] : bones_)
            if (name == words[1])
                return "bone [" + words[1] + "] twice in the element";
        KvModelElement& element = *model_->elements.back();
        for (const KvMesh& mesh : element.lods)
            if (mesh.skinsVertices())
                return "a limb's bones skin it: bone lines go on rigid elements";
        if (bones_.size() >= MAX_LIMB_BONES)
            return "an element has at most 99 bones";
        bones_.emplace_back(words[1], at);
        for (KvMesh& mesh : element.lods)
            if (!mesh.parts.empty())
                mesh.bones.push_back(sourceAttachmentBone(words[1], at, mesh));
        return {};
    }

    std::string takeExtra(const std::vector<std::string>& words)
    {
        if (model_->elements.empty())
            return "extra before any element";
        KvModelElement& element = *model_->elements.back();
        std::array<int32_t, 3> values {};
        if (words.size() != 4)
            return "extra takes three numbers";
        for (size_t i = 0; i < 3; ++i) {
            if (!parseSourceInt(words[i + 1], values[i]))
                return "extra takes three numbers";
            element.extraWords[i] = static_cast<uint32_t>(values[i]);
        }
        element.flags |= KvModelElement::FLAG_EXTRA_WORDS;
        return {};
    }

    std::string takeLight(const std::vector<std::string>& words)
    {
        std::array<float, 4> n {};
        if (words.size() < 6 || words.size() > 7 || !sourceFloats(words, 2, n.data(), 4))
            return "light takes <id> <x> <y> <z> <radius> [bone]";
        std::unique_ptr<KvLight> light = KvLight::create(KvLight::KIND_POINT);
        light->id = words[1];
        if (words.size() == 7)
            light->bone = words[6];
        PoseMatrix pose;
        pose.origin = {n[0], n[1], n[2]};
        light->setPose(pose);
        light->setRadius(n[3]);
        model_->lights.push_back(std::make_unique<SceneModelLight>(std::move(light)));
        return {};
    }

    std::string takeParticle(const std::vector<std::string>& words)
    {
        std::array<float, 6> n {};
        if (words.size() != 10 || !sourceFloats(words, 4, n.data(), 6))
            return "particle takes <name> <effect> <bone> <x> <y> <z> <sx> <sy> <sz>";
        KvModelParticle particle;
        particle.name = KvModelParticle::makeName(words[1]);
        particle.effect = KvModelParticle::makeName(words[2]);
        particle.bone = KvModelParticle::makeName(words[3]);
        particle.local.origin = {n[0], n[1], n[2]};
        particle.size = {n[3], n[4], n[5]};
        model_->particles.push_back(particle);
        return {};
    }

    std::string takeZone(const std::vector<std::string>& words)
    {
        std::array<float, 6> n {};
        if (words.size() != 9 || !sourceFloats(words, 3, n.data(), 6))
            return "zone takes <name> <bone> <x> <y> <z> <sx> <sy> <sz>";
        KvActionZone zone;
        zone.name = words[1];
        zone.bone = words[2];
        zone.action2parent.origin = {n[0], n[1], n[2]};
        zone.size = {n[3], n[4], n[5]};
        model_->zones.push_back(zone);
        return {};
    }

    std::unique_ptr<KvModelDefault> model_;
    int32_t lastLod_ = -1;
    SourceMaterial material_;
    SourceLook look_;
    // The element's bone lines: each name with its place in the model's
    // space, written into every rigid level relative to its centre.
    std::vector<std::pair<std::string, Vector3>> bones_;
};

} // namespace

ModelSourceResult parseModelSource(const std::string& text)
{
    return ModelSourceParser().parse(text);
}

} // namespace kv
