// Writes compiled quest files (.quest) from fields. Every count and name
// length is written as given, so tests and fuzz seeds can make damaged files
// as easily as sound ones; a count or length left unset is the one the list
// or name gives. Lists are written in the order given: the compiler sorts a
// group's objects and actions before writing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class DataStream;
}

namespace kv::tools {

struct QuestCallFields {
    std::string name;
    std::optional<int32_t> nameLength;
    std::array<std::string, 3> args;
};

struct QuestLineFields {
    std::vector<QuestCallFields> tests;
    std::optional<int32_t> testCount;
};

struct QuestCaseFields {
    std::string name;
    std::optional<int32_t> nameLength;
    std::vector<QuestLineFields> rules;
    std::optional<int32_t> ruleCount;
    std::vector<QuestCallFields> commands;
    std::optional<int32_t> commandCount;
};

struct QuestActionFields {
    std::string name;
    std::optional<int32_t> nameLength;
    std::vector<QuestCaseFields> cases;
    std::optional<int32_t> caseCount;
};

struct QuestGroupFields {
    // Each written as 128 bytes, zero-padded; a longer name fills all 128
    // with no terminator.
    std::vector<std::string> objects;
    std::optional<int32_t> objectCount;
    std::vector<QuestActionFields> actions;
    std::optional<int32_t> actionCount;
};

struct QuestEventFields {
    std::string name;
    std::optional<int32_t> nameLength;
    std::vector<QuestCallFields> calls;
    std::optional<int32_t> callCount;
};

struct QuestFields {
    std::string name;
    std::optional<int32_t> nameLength;
    std::vector<QuestEventFields> events;
    std::optional<int32_t> eventCount;
    std::vector<QuestGroupFields> groups;
    std::optional<int32_t> groupCount;
};

struct QuestFileFields {
    std::vector<QuestFields> quests;
    std::optional<int32_t> questCount;
};

// Bytes written, or negative on a failed write. A name length is written as
// a uint8 (at most 255 of the name's bytes follow it, fewer when the name is
// shorter than the length says).
[[nodiscard]] int32_t writeQuestFile(DataStream& stream, const QuestFileFields& file);
// Sorts each group's objects and actions ascending as unsigned bytes, the
// order the engine's binary searches need.
void sortQuestGroups(QuestFileFields& file);

} // namespace kv::tools
