// A model element in the scene's shadows: drawn into the shadow target as a
// caster's silhouette, and drawn again darkened by a caster's shadow when it
// receives shadows. Each pass takes every part of the current level with the
// caster's record.
#include "model/ModelElement.h"

#include "model/ModelDrawHost.h"
#include "model/ModelElementDrawer.h"
#include "model/ModelElementOwner.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/pass/element/ElementPasses.h"
#include "render/resource/material/Material.h"

namespace kv {

namespace {

using ShadowPass = bool (*)(ElementPassTarget&, Material&, ElementDrawer&, const ShadowCaster&);

} // namespace

bool ModelElement::drawShadowParts(const FrameView& view, const ShadowCaster& caster, bool receiving)
{
    if ((flags & FLAG_SHOWN) == 0 || !owner_->modelData())
        return false;
    if (receiving && (flags & FLAG_SHADOW_RECEIVER) == 0)
        return false;
    ModelDrawHost* host = owner_->drawHost();
    if (!host)
        return false;
    ElementPassTarget& target = host->passTarget();
    const ShadowPass pass = receiving ? renderElementShadowed : renderElementAmbientTextured;
    ModelElementDrawer drawer(*this, *owner_, target, view, -1);
    ModelElementLod& slot = currentSlot();
    for (size_t part = 0; part < slot.materials.size(); ++part) {
        Material* material = slot.materials[part].get();
        if (!material)
            continue;
        if (drawer.rightHanded())
            material->flags |= Material::FLAG_MODEL;
        else
            material->flags &= ~Material::FLAG_MODEL;
        drawer.partSelector = static_cast<int32_t>(part);
        (void)pass(target, *material, drawer, caster);
    }
    return true;
}

bool ModelElement::drawShadowPass(const FrameView& view, const ShadowCaster& caster)
{
    return drawShadowParts(view, caster, true);
}

bool ModelElement::drawShadowProjection(const FrameView& view, const ShadowCaster& caster)
{
    return drawShadowParts(view, caster, false);
}

} // namespace kv
