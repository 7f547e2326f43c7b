// The particle effects (.effect), a manager the render core owns (made by
// SceneKindFactory). Each entry's header file is one effect.
//
// Effects are authored by an external tool (kvscene for our samples), so
// compiling one only leaves a one-line placeholder at the target, which must
// lie inside the data folders: a relative path that never climbs out.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "scene/particle/KvParticleData.h"

#include <string>

namespace kv {

class ParticleDataManager final : public ResourceDataManager<KvParticleData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    static constexpr const char* PLACEHOLDER_TEXT =
        "Particle Data: This is dummy particle file. do not touch this file\n";

    explicit ParticleDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_PARTICLE, DATA_PARTICLES) {}

    // Creates (or truncates) the target and writes the placeholder line;
    // true. A target that is absolute or has a ".." component is refused
    // before it is touched; one that cannot be created logs "Particle: Can't
    // open file [%s]".
    [[nodiscard]]
    bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name) override;
    // Whether a compile target stays inside the data folders.
    static bool targetInsideData(const std::string& targetPath);
};

} // namespace kv
