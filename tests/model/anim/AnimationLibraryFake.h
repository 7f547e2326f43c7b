// An animation manager without packages whose animations are made in
// memory: each added name gets a loaded header with its frame count and loop
// flag, as if its .ani4 file had been read.
#pragma once

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/anim/AnimationDataManager.h"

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

    void add(std::string_view name, uint32_t frameCount, bool loops = false)
    {
        ResourceEntry* const entry = animations.findOrCreate(name, false);
        auto data = std::make_unique<KvAnimData>();
        data->frameCount = frameCount;
        data->flags = loops ? KvAnimData::ANIM_LOOP : 0u;
        entry->slot().setData(std::move(data));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER);
    }
};

} // namespace kv::test
