// What the text-source writers share while they read their lines: a word
// read as a whole float in the C locale, and an error that names its line.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace kv::tools {

// False unless the whole word is a number.
inline bool parseFloat(const std::string& word, float& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

inline std::string lineError(int32_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

} // namespace kv::tools
