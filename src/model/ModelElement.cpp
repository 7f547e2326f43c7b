#include "model/ModelElement.h"

#include "model/ModelElementOwner.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshInstanceMember.h"

#include <cstring>

namespace kv {

// Interim bodies: the slots keep only their flags until the levels of
// detail are made for real.

void ModelElementLod::checkReleased()
{
    flags = 0;
}

ModelElement::ModelElement(ModelElementOwner& owner, int32_t index) : owner_(&owner), index_(index)
{
    if (owner.modelData())
        flags |= FLAG_SHOWN;
}

std::string ModelElement::name() const
{
    const KvModelDefault* data = owner_->modelData();
    if (!data || index_ < 0 || static_cast<size_t>(index_) >= data->elements.size())
        return "NULL";
    return data->elements[static_cast<size_t>(index_)]->name;
}

bool ModelElement::pushLod(int32_t lod, uint32_t textureSet)
{
    (void)textureSet;
    if (lod < 0 || lod >= LOD_COUNT)
        return false;
    lods[static_cast<size_t>(lod)].flags |= ModelElementLod::FLAG_PUSHED | ModelElementLod::FLAG_PUSH_OK;
    return true;
}

bool ModelElement::popLod(int32_t lod, bool flag)
{
    (void)flag;
    if (lod < 0 || lod >= LOD_COUNT || !lods[static_cast<size_t>(lod)].pushed())
        return false;
    lods[static_cast<size_t>(lod)].flags = 0;
    return true;
}

bool ModelElement::pushAllLods()
{
    bool ok = true;
    for (int32_t lod = 0; lod < LOD_COUNT; ++lod)
        ok = pushLod(lod, textureSet()) && ok;
    flags = ok ? (flags | FLAG_PUSHED) : (flags & ~FLAG_PUSHED);
    return ok;
}

bool ModelElement::popAllLods(bool flag)
{
    bool ok = true;
    for (int32_t lod = 0; lod < LOD_COUNT; ++lod)
        if (lods[static_cast<size_t>(lod)].pushed())
            ok = popLod(lod, flag) && ok;
    lights.clear();
    flags &= ~FLAG_PUSHED;
    return ok;
}

void ModelElement::refreshBounds() {}

void ModelElement::bounds(Vector3& min, Vector3& max) const
{
    min = Vector3 {10000.0f, 10000.0f, 10000.0f};
    max = Vector3 {-10000.0f, -10000.0f, -10000.0f};
}

void ModelElement::describe(ModelElementInfo& out) const
{
    out = ModelElementInfo {};
    out.textureSet = textureSet();
    static constexpr char UNDEFINED[] = "UNDEFINED";
    std::memcpy(out.lightSetName.data(), UNDEFINED, sizeof UNDEFINED);
}

void ModelElement::release()
{
    flags &= ~FLAG_SHOWN;
    lights.clear();
    for (ModelElementLod& lod : lods)
        lod.checkReleased();
    lightSet = nullptr;
}

} // namespace kv
