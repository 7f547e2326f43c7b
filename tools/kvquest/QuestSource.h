// The text form of compiled quest files that kvquest builds from and prints
// them back as. One item a line, nested by indentation of two spaces a
// level; '#' starts a comment outside quotes:
//
//   quest lighthouse                     # level 0: a quest
//     event start                        # level 1: an event of it
//       command var_set "visited" "1"    # level 2: its commands, in order
//       command call
//     objects door door:handle           # level 1: a group of objects
//       action open=locked               # level 2: an action of the group
//         case locked                    # level 3: its cases, by priority
//           rule state_test "0"; mode_test "locked"
//           rule                         # an empty rule line always applies
//           command sound_play "click"
//
// A call is a name and up to three quoted arguments (escapes \\ \" \n \t);
// the tests of one rule line are joined by ';'. Quest names may repeat,
// also across files. A group's objects and actions are sorted when written.
// A call name none of the known quest tests or commands is a warning.
#pragma once

#include "kvquest/QuestFileWriter.h"

#include <string>
#include <vector>

namespace kv {
class KvQuestData;
}

namespace kv::tools {

// The quests of `text`. False, with the line and the problem in `error`, when
// a line is wrong; warnings ("line N: ...") are appended to `warnings`.
[[nodiscard]] bool parseQuestSource(const std::string& text, QuestFileFields& file, std::string& error,
                                    std::vector<std::string>& warnings);

// The text form of quests read from a compiled file; parsing it gives the
// same file.
std::string printQuestSource(const KvQuestData& data);

} // namespace kv::tools
