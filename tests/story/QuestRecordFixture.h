// What the quest record and script tests share: quests compiled by kvquest's
// writer into a package and read by a quest data manager, and a quest host
// that records what reaches the world and hands script calls to the test.
#pragma once

#include "core/package/PackageBuilder.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "kvquest/QuestFileWriter.h"
#include "kvquest/QuestSource.h"
#include "story/QuestDataManager.h"
#include "story/QuestHost.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// The compiled form of quests in kvquest's text form.
inline std::string questRecordQuests(const std::string& source)
{
    tools::QuestFileFields file;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(tools::parseQuestSource(source, file, error, warnings)) << error;
    MemoryStream bytes;
    EXPECT_GE(tools::writeQuestFile(bytes, file), 0);
    return contentsOf(bytes);
}

// The quest "lighthouse" of the tests: an event, and the door whose "open"
// depends on its mode.
inline constexpr const char* RECORD_TEST_QUESTS = R"(quest lighthouse
  event start
    command anim "keeper" "wave"
    command call
    command sound_play "click01"
  objects door door:handle
    action open=locked
      case rattled
        rule
        command rattle "door"
    action open
      case opens
        rule
        command door_move "door" "open"
)";

// A package of quest files and a quest data manager over it. Without files
// it holds no quest at all.
struct QuestRecordData {
    TempDir dir;
    PathTable paths;
    std::unique_ptr<ResourceDB> db;
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<QuestDataManager> quests;

    // name -> text form, each one .quest file.
    explicit QuestRecordData(const std::vector<std::pair<std::string, std::string>>& files = {})
    {
        dir.write("src/data.txt", "[data#.pak]\nquest.quest >> quests\n");
        // An empty package still needs a file to hold.
        dir.write("src/readme.txt", "quests\n");
        for (const auto& [name, source] : files)
            dir.write("src/quests/" + name + ".quest", questRecordQuests(source));
        PackageBuildOptions options;
        options.sourceFolder = dir.file("src");
        options.rulesFile = dir.file("src/data.txt");
        options.outputFolder = dir.file("game/bin");
        PackageBuildReport report;
        EXPECT_TRUE(buildPackages(options, report));
        paths.initialize({dir.file("game/bin") + "/quorel", dir.file("share"), false});
        db = std::make_unique<ResourceDB>(paths);
        EXPECT_TRUE(db->initialize());
        context = std::make_unique<ResourceContext>(ResourceContext{*db, loadingLock, clocks});
        quests = std::make_unique<QuestDataManager>(*context);
        EXPECT_TRUE(quests->preload());
    }
};

// Action items of one model, as the host hands them out.
class SaveTestActionItems final : public QuestActionItems {
public:
    explicit SaveTestActionItems(std::vector<std::string> names) : names_(std::move(names)), on_(names_.size()) {}
    int32_t count() const override { return static_cast<int32_t>(names_.size()); }
    const char* name(int32_t index) const override { return names_[static_cast<size_t>(index)].c_str(); }
    void setEnabled(int32_t index, bool on) override
    {
        on_[static_cast<size_t>(index)] = on;
        ++switches;
    }
    bool enabled(int32_t index) const { return on_[static_cast<size_t>(index)]; }

    int32_t switches = 0;

private:
    std::vector<std::string> names_;
    std::vector<bool> on_;
};

// A game with one model "door" (items handle and knob). Script calls go to
// `onTest` and `onRun`; without them every function is missing.
class SaveTestQuestHost final : public QuestHost {
public:
    bool scriptTest(const char* function) override { return onTest ? onTest(function) : false; }
    bool scriptRun(const char* function, const char* argument) override
    {
        runs.emplace_back(function);
        return onRun ? onRun(function, argument) : false;
    }
    bool questLogEnabled() const override { return false; }
    QuestActionItems* actionItems(const char* model) override
    {
        return std::string(model) == "door" ? &door : nullptr;
    }

    std::function<bool(const char*)> onTest;
    std::function<bool(const char*, const char*)> onRun;
    std::vector<std::string> runs;
    SaveTestActionItems door{{"handle", "knob"}};
};

} // namespace kv::test
