// The geometry of a model element's current level: each geometry pass with
// its cull mode, then the cloth, the skinned copy, an instancing group of
// the mesh or the mesh itself.
#include "model/ModelElementDrawer.h"

#include "model/ModelElement.h"
#include "model/ModelElementLighting.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshAnimInstance.h"
#include "model/data/MeshInstance.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderStateBlock.h"

namespace kv {

void ModelElementDrawer::drawLod(const Material& material, bool singlePass)
{
    const int32_t cullMode = material.info.drawKind;
    const bool mirrored = material.hasFlag(Material::FLAG_MODEL);
    const int32_t passes = geometryPassCount(cullMode, singlePass);
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (!singlePass)
            target_.stateBlock().setCull(elementCullMode(cullMode, mirrored, pass));
        // A failed draw is remembered; the other passes still draw.
        if (!drawGeometry())
            drawFailed = true;
    }
}

bool ModelElementDrawer::drawGeometry()
{
    const ModelElementLod& slot = element_.currentSlot();
    // Cloth is made by the physics layer, which this engine has none of:
    // such a level falls through to its mesh.
    KvMesh* mesh = element_.lodMesh(element_.currentLod);
    if (!mesh)
        return false;
    if (slot.instance && mesh->holdsSkinnedInstance(slot.instance))
        return slot.instance->drawPart(partSelector);
    if (group_ < 0)
        return mesh->drawPart(partSelector);
    if (static_cast<size_t>(group_) >= mesh->instanceGroups.size() || !mesh->instanceGroups[static_cast<size_t>(group_)])
        return false;
    return mesh->instanceGroups[static_cast<size_t>(group_)]->drawPart(partSelector);
}

} // namespace kv
