// A quest name in a fixed, zero-filled buffer of N bytes: at most N - 1
// characters and a terminator. Names compare byte by byte as unsigned bytes,
// case-sensitive: the order the sorted lists of a quest are kept in.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kv {

template <size_t N>
struct QuestName {
    static constexpr size_t CAPACITY = N;
    static constexpr size_t MAX_LENGTH = N - 1;

    char text[N] = {};

    // Takes at most MAX_LENGTH characters of `value`, up to its first NUL.
    void assign(std::string_view value)
    {
        const size_t end = value.find('\0');
        if (end != std::string_view::npos)
            value = value.substr(0, end);
        const size_t n = value.size() < MAX_LENGTH ? value.size() : MAX_LENGTH;
        std::memset(text, 0, N);
        if (n > 0)
            std::memcpy(text, value.data(), n);
    }

    std::string_view view() const { return {text, ::strnlen(text, MAX_LENGTH)}; }
    const char* c_str() const { return text; }
    bool empty() const { return text[0] == '\0'; }

    // std::string_view compares as unsigned bytes.
    int compare(std::string_view other) const { return view().compare(other); }
    bool operator==(std::string_view other) const { return view() == other; }
};

inline constexpr size_t QUEST_NAME_CAPACITY = 128; // quests, objects, origins
inline constexpr size_t QUEST_SHORT_NAME_CAPACITY = 64; // calls, events, actions, cases, modes

using QuestLongName = QuestName<QUEST_NAME_CAPACITY>;
using QuestShortName = QuestName<QUEST_SHORT_NAME_CAPACITY>;

} // namespace kv
