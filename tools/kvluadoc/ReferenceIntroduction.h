// What scripts must know of the engine that no single registration says: the
// functions the engine calls by name, how colours are drawn, and what a
// restore ends. The API reference opens with it.
#pragma once

#include <string>

namespace kv::luadoc {

// Markdown: the reference's introduction.
std::string referenceIntroduction();

} // namespace kv::luadoc
