// A game folder whose packages hold physics model descriptions (.fh4, .fx4)
// made by the kvphys writer, and the context the physics managers take.
#pragma once

#include "core/resource/ResourceContext.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "kvphys/PhysFileWriter.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::test {

inline MemoryStream physHeaderOf(const tools::PhysModelFields& model)
{
    MemoryStream stream;
    EXPECT_GE(tools::writePhysHeader(stream, model), 0);
    (void)stream.setPosition(0);
    return stream;
}

inline MemoryStream physDataOf(const tools::PhysModelFields& model)
{
    MemoryStream stream;
    EXPECT_GE(tools::writePhysData(stream, model), 0);
    (void)stream.setPosition(0);
    return stream;
}

struct PhysicsGame : PackageGame {
    SpinLock loadingLock {5};
    TimeCore clocks;
    uint32_t stateFlags = 0;
    std::unique_ptr<ResourceContext> context;

    PhysicsGame() : PackageGame("[data#.pak]\n.fh4 >> files\n.fx4 >> files\n") {}

    void description(const std::string& name, const tools::PhysModelFields& model)
    {
        MemoryStream header = physHeaderOf(model);
        MemoryStream data = physDataOf(model);
        loose("files/" + name + ".fh4", contentsOf(header));
        loose("files/" + name + ".fx4", contentsOf(data));
    }
    // Packs the files and opens the database; true when both worked.
    bool start()
    {
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(
            ResourceContext {*db, loadingLock, clocks, [](int32_t, float) {}, &stateFlags});
        log->clear();
        return true;
    }
};

} // namespace kv::test
