// The argument list a started program receives: its name, then each argument
// as a word of its own, ended by a null pointer, as the spawn calls take it.
#pragma once

#include <string>
#include <vector>

namespace kv::platform {

class ArgumentVector {
public:
    ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
    {
        words_.reserve(arguments.size() + 1);
        words_.push_back(program);
        words_.insert(words_.end(), arguments.begin(), arguments.end());
        for (std::string& word : words_)
            pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    // The pointers lead into the words, so the list never moves.
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    char* const* data() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

} // namespace kv::platform
