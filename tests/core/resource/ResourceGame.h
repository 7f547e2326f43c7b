// A game folder for resource-manager tests: loose files packed with the
// engine's own package builder, a resource database over them, and the
// context the managers take (loading lock, clocks, a progress recorder and
// the application's state word).
#pragma once

#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "support/PackageGame.h"

#include <memory>
#include <utility>
#include <vector>

namespace kv::test {

// Every kind's files are packed from src/files.
inline const char* const RESOURCE_RULES = "[data#.pak]\n"
                                          ".mh4 >> files\n"
                                          ".mx4 >> files\n"
                                          ".sprite >> files\n"
                                          ".effect >> files\n"
                                          ".font4 >> files\n"
                                          ".sky >> files\n"
                                          ".ms4 >> files\n"
                                          ".quest >> files\n"
                                          ".wp >> files\n"
                                          ".as >> files\n"
                                          ".rain >> files\n"
                                          ".raindata >> files\n"
                                          ".ani4 >> files\n"
                                          ".events >> files\n"
                                          ".amap >> files\n";

struct ResourceGame : PackageGame {
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::vector<std::pair<int32_t, float>> progress;
    uint32_t stateFlags = 0;
    std::unique_ptr<ResourceContext> context;

    ResourceGame() : PackageGame(RESOURCE_RULES) {}

    void file(const std::string& name, const std::string& bytes) { loose("files/" + name, bytes); }
    // Packs the files and opens the database; true when both worked.
    bool start()
    {
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{
            *db, loadingLock, clocks, [this](int32_t stage, float fraction) { progress.emplace_back(stage, fraction); },
            &stateFlags});
        log->clear();
        return true;
    }
    // Marks the world clock as running, so a restart shows.
    void runWorldClock()
    {
        clocks.world.frequency = 1000;
        clocks.world.delta = 0.25;
    }
    bool worldClockRestarted() const { return clocks.world.frequency == 0 && clocks.world.delta == 0.0; }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }
};

} // namespace kv::test
