// A model element in the scene's shadow passes: the parts of its current
// level darkened by a caster's shadow when it receives shadows, and drawn
// into the shadow target as a caster's silhouette.
#include "model/ModelElement.h"

#include "model/ModelDrawHost.h"
#include "model/ModelElementDrawer.h"
#include "model/ModelElementOwner.h"
#include "render/pass/element/ElementPasses.h"
#include "render/resource/material/Material.h"

namespace kv {

namespace {

using ShadowPass = bool (*)(ElementPassTarget&, Material&, ElementDrawer&, const ShadowCaster&);

void drawPartsWith(ModelElement& element, ModelElementOwner& owner, const FrameView& view,
    const ShadowCaster& caster, ShadowPass pass)
{
    ModelDrawHost* host = owner.drawHost();
    if (!host || (element.flags & ModelElement::FLAG_SHOWN) == 0 || !element.lodMesh(element.currentLod))
        return;
    ElementPassTarget& target = host->passTarget();
    ModelElementDrawer drawer(element, owner, target, view, -1);
    ModelElementLod& slot = element.currentSlot();
    for (size_t part = 0; part < slot.materials.size(); ++part) {
        Material* material = slot.materials[part].get();
        if (!material)
            continue;
        drawer.partSelector = static_cast<int32_t>(part);
        (void)pass(target, *material, drawer, caster);
    }
}

} // namespace

void ModelElement::drawShadowPass(const FrameView& view, const ShadowCaster& caster)
{
    if ((flags & FLAG_SHADOW_RECEIVER) == 0 || !owner_)
        return;
    drawPartsWith(*this, *owner_, view, caster, renderElementShadowed);
}

void ModelElement::drawShadowProjection(const FrameView& view, const ShadowCaster& caster)
{
    if (owner_)
        drawPartsWith(*this, *owner_, view, caster, renderElementAmbientTextured);
}

} // namespace kv
