// The 2D layer's quads: one per frame rectangle of an item, turned about its
// pivot, and the key comparison the layer groups its items by.
#include "render/pass/batch/DXPrimitiveBatch.h"

#include "core/util/PackColor.h"
#include "render/resource/texture/TextureRef.h"

namespace kv {

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174532925199433f;
// Corner indices of the six vertices: x from corner a, y from corner b.
constexpr int CORNER_A[6] = {0, 0, 1, 0, 1, 1};
// Read together the tables give (0,0), (0,1), (1,0) and (0,1), (1,0), (1,1), two triangles on a
// shared diagonal. They wind opposite ways, so both show only with culling off, as
// setupRenderState sets it.
constexpr int CORNER_B[6] = {0, 1, 0, 1, 0, 1};

// Compares what the references show at the moment, so two different references to one texture
// match, and so do a null reference and one without a current handler.
bool sameTexture(const TextureRef* a, const TextureRef* b)
{
    const DXTextureHandler* first = a ? a->currentHandler() : nullptr;
    const DXTextureHandler* second = b ? b->currentHandler() : nullptr;
    return first == second;
}

} // namespace

bool DXPrimitiveBatch::compareItems(const StillFrameDrawKey& a, const StillFrameDrawKey& b)
{
    return a.shaderMode == b.shaderMode && a.shaderParam == b.shaderParam && sameTexture(a.texture, b.texture)
        && sameTexture(a.mask, b.mask) && a.textureFlags == b.textureFlags && a.maskFlags == b.maskFlags;
}

bool DXPrimitiveBatch::addStillFrameItem(const StillFrameDrawItem& item, int32_t frameIndex)
{
    // setupTransforms reads this flag when the run is drawn, so pending particles must go out
    // before it is cleared.
    if ((flags_ & FLAG_SCREEN_PARTICLES) != 0) {
        restartGeneration();
        flags_ &= ~FLAG_SCREEN_PARTICLES;
    }
    Vector3 corner[2] = {{0.0f, 0.0f, 0.0f}, {item.width, item.height, 0.0f}};
    Vector3 tex0[2] = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    Vector3 tex1[2] = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    if (frameIndex >= 0) {
        if (!item.frames || static_cast<size_t>(frameIndex) >= item.frames->size())
            return false;
        const StillFrameItemImage& frame = (*item.frames)[static_cast<size_t>(frameIndex)];
        // Frame edges are fractions of the item's size measured from its centre: at width 200 an x
        // of -0.25 lands at 50 and a dx of 0.5 at 200. dx and dy are far edges, not extents.
        corner[0] = {(frame.x + 0.5f) * item.width, (frame.y + 0.5f) * item.height, 0.0f};
        corner[1] = {(frame.dx + 0.5f) * item.width, (frame.dy + 0.5f) * item.height, 0.0f};
        // Only the first set follows the frame; the second runs from 0 to 1 across each quad
        // before its own transform.
        tex0[0] = {frame.sx, frame.sy, 0.0f};
        tex0[1] = {frame.sdx, frame.sdy, 0.0f};
    }
    for (int i = 0; i < 2; ++i) {
        tex0[i] = item.texTransform0.transformPoint(tex0[i]);
        tex1[i] = item.texTransform1.transformPoint(tex1[i]);
    }
    // The pivot is an offset from the centre: a 100 by 40 item with pivotX 10 and pivotY 0 turns
    // about (60, 20).
    const Vector3 pivot {item.width / 2.0f + item.pivotX, item.height / 2.0f + item.pivotY, 0.0f};
    const Matrix3 rotation = PoseMatrix::fromAxisAngle(item.angle * DEGREES_TO_RADIANS, {0.0f, 0.0f, 1.0f});
    const Vector3 origin {item.x, item.y, 0.0f};

    float positions[18];
    float texCoords0[12];
    float texCoords1[12];
    for (int j = 0; j < 6; ++j) {
        const int a = CORNER_A[j];
        const int b = CORNER_B[j];
        const Vector3 local {corner[a].x, corner[b].y, 0.0f};
        const Vector3 position = origin + pivot + (local - pivot) * rotation;
        positions[j * 3] = position.x;
        positions[j * 3 + 1] = position.y;
        positions[j * 3 + 2] = 0.0f;
        texCoords0[j * 2] = tex0[a].x;
        texCoords0[j * 2 + 1] = tex0[b].y;
        texCoords1[j * 2] = tex1[a].x;
        texCoords1[j * 2 + 1] = tex1[b].y;
    }
    const uint32_t colour = packColorARGB(item.colour[0], item.colour[1], item.colour[2], item.alpha);
    // The batch keeps the address of item.key, not a copy, so the item must live until the run is
    // drawn and the key is replaced or cleared.
    return addVertices(BATCH_KIND_TRIANGLES, texCoords0, texCoords1, positions, nullptr, 6, &colour, 1, nullptr,
        &item.key);
}

void DXPrimitiveBatch::addStillFrameItems(StillFrameDrawList& drawList)
{
    // Whatever was pending is drawn first and so lies beneath this list.
    restartGeneration();
    // A quad that cannot be queued is not drawn this frame; the others are.
    for (const StillFrameDrawItem& item : drawList) {
        if (!item.frames || item.frames->empty()) {
            (void)addStillFrameItem(item, -1);
            continue;
        }
        for (size_t frame = 0; frame < item.frames->size(); ++frame)
            (void)addStillFrameItem(item, static_cast<int32_t>(frame));
    }
    // The batch's key points into an item of the list, so the last run is drawn and the pointer
    // dropped before the list is emptied.
    restartGeneration();
    drawKey_ = nullptr;
    drawList.clear();
}

} // namespace kv
