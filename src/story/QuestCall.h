// One quest call: a test of a rule line or a command of an event or case. The
// runtime runs it as the script function "quest_" + name; the script reads
// the arguments and the object through the running quest's properties.
//
// The stored form of a call is shared by the compiled quest files and the
// saved quest stack: a uint8 name length and the name, then for each of the
// three arguments a uint16 length and its bytes (no terminators; length 0 is
// an absent argument, which reads as the empty string).
#pragma once

#include "story/QuestName.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;

struct QuestCall {
    static constexpr int32_t ARGUMENT_COUNT = 3;
    // The fewest bytes a stored call takes: a name length and three argument lengths.
    static constexpr int32_t MIN_STORED_SIZE = 1 + ARGUMENT_COUNT * 2;

    QuestShortName name;
    // The texts up to their first NUL; "" when absent.
    std::array<std::string, ARGUMENT_COUNT> args;

    const char* arg(int32_t index) const { return args[static_cast<size_t>(index)].c_str(); }
};

// Reads one stored call into `call`; the bytes read, or negative: the
// stream's own negative result, or -1 (logged) for a name longer than 63
// characters or a read cut short. `call` is left unchanged on failure.
[[nodiscard]] int32_t readQuestCall(DataStream& stream, QuestCall& call);
// Writes one call in the stored form; bytes written or negative.
[[nodiscard]] int32_t writeQuestCall(DataStream& stream, const QuestCall& call);

// The pieces the quest readers and writers share: a name with a uint8 length
// (at most `maxLength` characters; -1, logged, for a longer one or a short
// read) and exact reads whose short result is logged and -1.
[[nodiscard]] int32_t readQuestText8(DataStream& stream, size_t maxLength, std::string& out);
[[nodiscard]] int32_t writeQuestText8(DataStream& stream, std::string_view text);
[[nodiscard]] int32_t readQuestBytes(DataStream& stream, void* bytes, int32_t n);

} // namespace kv
