#include "model/anim/KvAnimData.h"

#include <algorithm>

namespace kv {

int32_t KvAnimData::create(DataStream&, std::unique_ptr<KvAnimData>& out)
{
    // The reader comes with the animation files.
    out.reset();
    return -1;
}

int32_t KvAnimData::findTrack(std::string_view boneName) const
{
    // char_traits<char> orders bytes as unsigned, as the tools sort the tracks.
    const auto found = std::lower_bound(tracks.begin(), tracks.end(), boneName,
                                        [](const AnimBoneTrack& track, std::string_view name) { return track.nameView() < name; });
    if (found == tracks.end() || found->nameView() != boneName)
        return -1;
    return static_cast<int32_t>(found - tracks.begin());
}

} // namespace kv
