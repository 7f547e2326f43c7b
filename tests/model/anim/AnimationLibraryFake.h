// An animation manager without packages whose animations are made in
// memory: each added name gets a loaded header with its frame count and loop
// flag, as if its .ani4 file had been read, and a keyless track for each
// bone named (a pushed model binds an animation only by its bones' tracks).
#pragma once

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/anim/AnimationDataManager.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace kv::test {

struct AnimationLibraryFake {
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    AnimationDataManager animations{context};

    void add(std::string_view name, uint32_t frameCount, bool loops = false,
        std::initializer_list<std::string_view> bones = {})
    {
        ResourceEntry* const entry = animations.findOrCreate(name, false);
        auto data = std::make_unique<KvAnimData>();
        data->frameCount = frameCount;
        data->flags = loops ? KvAnimData::ANIM_LOOP : 0u;
        for (const std::string_view bone : bones) {
            AnimBoneTrack& track = data->tracks.emplace_back();
            std::memcpy(track.name.data(), bone.data(), std::min(bone.size(), track.name.size() - 1));
            track.lastFrame = static_cast<int32_t>(frameCount) - 1;
        }
        std::sort(data->tracks.begin(), data->tracks.end(),
            [](const AnimBoneTrack& a, const AnimBoneTrack& b) { return a.nameView() < b.nameView(); });
        entry->slot().setData(std::move(data));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER);
    }
};

} // namespace kv::test
