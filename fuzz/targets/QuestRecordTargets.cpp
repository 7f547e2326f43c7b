// The quest runtime's saved record, read by itself. What was read writes back
// as it reads; then the runtime goes on as the frames after a load take it:
// its stack runs, a group is set aside and put back, the records are applied
// to a model, and a new game empties it.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "story/QuestHost.h"
#include "story/QuestLogic.h"

#include <cstring>
#include <string>

namespace kv::fuzz {
namespace {

// A model "door" with two items; every script function exists.
class PassingQuestHost final : public QuestHost, public QuestActionItems {
public:
    bool scriptTest(const char*) override { return true; }
    bool scriptRun(const char*, const char*) override { return true; }
    bool questLogEnabled() const override { return true; }
    QuestActionItems* actionItems(const char* model) override
    {
        return std::strcmp(model, "door") == 0 ? this : nullptr;
    }
    int32_t count() const override { return 2; }
    const char* name(int32_t index) const override { return index == 0 ? "handle" : "knob"; }
    void setEnabled(int32_t, bool) override {}
};

std::string recordOf(const QuestLogic& logic)
{
    MemoryStream out;
    if (logic.write(out) < 0)
        __builtin_trap();
    const auto* bytes = reinterpret_cast<const char*>(out.data());
    return bytes ? std::string(bytes, bytes + out.size()) : std::string();
}

} // namespace

void fuzzQuestSaveRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    PassingQuestHost host;
    QuestLogic quests;
    quests.setHost(&host);
    if (quests.read(stream) < 0)
        return;
    // Names cut at their first zero and the running pass's flags dropped,
    // the record is stable from its first rewrite on.
    const std::string written = recordOf(quests);
    MemoryStream again;
    if (again.write(written.data(), static_cast<int32_t>(written.size())) < 0 || again.setPosition(0) != 0)
        __builtin_trap();
    QuestLogic reread;
    reread.setHost(&host);
    if (reread.read(again) < 0 || recordOf(reread) != written)
        __builtin_trap();

    // Requests outside the stored range of the counter are not made here.
    if (quests.stack().pending() >= 0 && quests.stack().pending() < 1000000)
        (void)quests.run();
    quests.executeStack(quests.global());
    (void)quests.stack().popFunction("fuzz");
    (void)quests.stack().pushFunction("fuzz");
    quests.applyToObject("door");
    quests.resetAllObjectStates();
    quests.clear();
}

int32_t writeQuestSaveRecordSeed(DataStream& out)
{
    QuestLogic quests;
    quests.setFlags(QuestLogic::FLAG_DEBUG | QuestLogic::FLAG_GLOBAL);
    QuestFunctionEntry entry;
    entry.chain = 0;
    entry.call.name.assign("walk");
    entry.call.args = {"quay", "", "fast"};
    entry.object.assign("keeper");
    entry.origin.assign("open=locked");
    quests.stack().pushEntry(entry);
    entry.chain = 2;
    entry.call.name.assign("speak");
    quests.stack().pushEntry(entry);
    (void)quests.stack().popFunction("greeting");
    quests.stack().pushEntry(entry);
    quests.stack().current() = entry;
    quests.stack().setPending(2);
    quests.setMode("lighthouse", "door", "locked");
    quests.setAction("lighthouse", "door:handle", 0);
    quests.setNumber("harbour", "boat", 1, 2.5f);
    return quests.write(out);
}

} // namespace kv::fuzz
