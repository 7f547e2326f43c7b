/*
 * Draws a cloth mesh from its own two buffers, and on release frees them and takes the mesh off
 * the list it is in.
 */
#include "character/IndexedMesh.h"

#include "model/data/KvMesh.h"
#include "platform/gfx/GfxResult.h"
#include "render/device/state/DeviceStateCache.h"

namespace kv {

bool IndexedMesh::draw(DeviceStateCache* cache, const std::function<void()>& prepare)
{
    if (!drawn || !vertices.allocated() || !indices.allocated())
        return false;
    if (!cache || !cache->device())
        return false;
    if (vertices.locked() || indices.locked())
        return false;
    if (!vertices.select(*cache) || !indices.select(*cache))
        return false;
    if (prepare)
        prepare();
    else
        cache->commit();
    // The division drops a remainder: 7 indices draw 2 triangles.
    return platform::gfxSucceeded(cache->device()->drawIndexedPrimitive(platform::GFX_PRIMITIVE_TRIANGLELIST, 0, 0,
        vertexCount, 0, indexCount / 3));
}

bool IndexedMesh::release()
{
    // Each buffer unlocks itself before it goes.
    (void)vertices.release();
    (void)indices.release();
    // The link is cleared after the removal, so a second release does not remove the mesh again.
    if (listedIn)
        listedIn->removeClothInstance(this);
    listedIn = nullptr;
    return true;
}

} // namespace kv
