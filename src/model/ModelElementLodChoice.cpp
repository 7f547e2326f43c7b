// The distance rule that picks an element's level of detail, and the
// current level's instanced flag.
#include "model/ModelElement.h"
#include "model/ModelElementOwner.h"
#include "model/ModelLodRanges.h"

namespace kv {

ElementLodChoice chooseElementLod(const ModelLodRanges& ranges, float d2, bool hasLod1, bool hasLod2)
{
    ElementLodChoice choice;
    if (ranges.hide > 0.0f && d2 >= ranges.hide) {
        // Hidden at the farthest level it has, so that it comes back from
        // there.
        choice.hiddenByDistance = true;
        choice.lod = hasLod2 ? 2 : (hasLod1 ? 1 : 0);
    } else if (ranges.lod2 > 0.0f && d2 >= ranges.lod2 && hasLod2) {
        choice.lod = 2;
    } else if (ranges.lod1 > 0.0f && d2 >= ranges.lod1 && hasLod1) {
        choice.lod = 1;
    }
    choice.textureLod = ranges.textureLod >= 0.0f && d2 > ranges.textureLod;
    return choice;
}

bool ModelElement::chooseLod(const ModelLodRanges& ranges, float d2)
{
    const ElementLodChoice choice = chooseElementLod(ranges, d2, hasMaterials(1), hasMaterials(2));
    flags = choice.hiddenByDistance ? (flags | FLAG_DISTANCE_HIDDEN) : (flags & ~FLAG_DISTANCE_HIDDEN);
    const bool changed = choice.lod != currentLod;
    if (changed)
        setCurrentLod(choice.lod);
    // Whether the level now shown draws through a group.
    const bool textureLod = choice.textureLod && (flags & FLAG_INSTANCED) == 0;
    flags = textureLod ? (flags | FLAG_TEXTURE_LOD) : (flags & ~FLAG_TEXTURE_LOD);
    if (!changed)
        return false;
    flags |= FLAG_CHANGED;
    owner_->levelOfDetailChanged();
    return true;
}

void ModelElement::setCurrentLod(int32_t lod)
{
    currentLod = lod;
    syncInstancedFlag();
}

void ModelElement::syncInstancedFlag()
{
    const bool inGroup = currentLod >= 0 && currentLod < LOD_COUNT &&
                         (lods[static_cast<size_t>(currentLod)].flags & ModelElementLod::FLAG_IN_GROUP) != 0;
    flags = inGroup ? (flags | FLAG_INSTANCED) : (flags & ~FLAG_INSTANCED);
}

} // namespace kv
