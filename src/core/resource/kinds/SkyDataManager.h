// The sky data of the scenes (.sky), loaded on first use by a scene's sky and
// shared while referenced; the importer reads the text source form.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "core/resource/kinds/KvSkyDataInstance.h"

#include <string>

namespace kv {

class SkyDataManager final : public ResourceDataManager<KvSkyDataInstance, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SkyDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_SKY, DATA_SKIES) {}

    // Imports the source and refuses to write the compiled file, which ships
    // in the packages; an existing file at the target stays as it was.
    [[nodiscard]]
    bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name) override;
};

} // namespace kv
