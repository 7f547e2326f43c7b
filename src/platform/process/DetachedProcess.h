// Starting a program that runs on its own (a browser, a file manager) while
// the game goes on.
#pragma once

#include <string>
#include <vector>

namespace kv::platform {

// Starts `program`, looked up in PATH, with `arguments` as separate words
// (no shell, so nothing in them is interpreted), and returns at once. A
// background waiter collects the child's exit, so it never stays a zombie.
// The child's process id, or -1 when it could not be started.
int startDetachedProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace kv::platform
