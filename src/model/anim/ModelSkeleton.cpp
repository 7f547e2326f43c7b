#include "model/anim/ModelSkeleton.h"

#include <algorithm>

namespace kv {

int32_t ModelSkeleton::findBone(std::string_view name) const
{
    const auto found = std::lower_bound(bones.begin(), bones.end(), name,
                                        [](const SkeletonBone& bone, std::string_view key) { return bone.nameView() < key; });
    if (found == bones.end() || found->nameView() != name)
        return -1;
    return static_cast<int32_t>(found - bones.begin());
}

} // namespace kv
