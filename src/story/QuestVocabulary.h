// The names of quest calls the game's scripts are expected to provide as
// "quest_" + name. Each table ends with an empty name. Only the reserved
// names mean anything to the engine ("call" ends a pass of the quest
// stack); the tests and commands are what quest authors write, and what
// the quest compiler warns about when a name is none of them.
#pragma once

#include <string_view>

namespace kv {

extern const char* const questReservedNames[];
extern const char* const questVocabularyTests[];
extern const char* const questVocabularyCommands[];

inline constexpr const char* QUEST_CALL_END_PASS = "call";

// True when `name` is in the empty-name-ended table.
bool questNameListed(const char* const* table, std::string_view name);

} // namespace kv
