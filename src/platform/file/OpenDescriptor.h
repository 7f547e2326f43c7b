// The open() both file backends share: retried when a signal interrupts it,
// and refused (with the descriptor closed) when the name is a folder.
#pragma once

#include <string>

namespace kv::platform {

// A descriptor of the opened file, or -1 (errno tells why).
int openFileDescriptor(const std::string& path, int flags);

} // namespace kv::platform
