// The lip-sync tracks of the animation core (.lip), loaded on demand when a
// speaking model first needs one and shared by every model that says the
// line. Its compile operation imports a .trk text but, like every data
// manager of the game, writes no file.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "model/anim/MorphTrack.h"

#include <string>
#include <vector>

namespace kv {

class MorphDataManager final
    : public ResourceDataManager<KvMorphAnimationDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit MorphDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_MORPH, DATA_MORPHS) {}

    // The entry's track, its header loaded when it is not yet; null when it
    // cannot be loaded.
    static const KvMorphAnimationDataInstance* loadedData(ResourceEntry& entry);

    // Imports the .trk text at sourcePath; the result is never saved, so the
    // target stays as it was and the answer is false.
    bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name) override;

    // The .lip files of the packages, in the packages' order.
    std::vector<std::string> lipFiles() const;
};

} // namespace kv
