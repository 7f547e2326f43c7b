// The texts a logger has recorded, in order, for tests that compare a whole
// run of messages.
#pragma once

#include "core/log/Logger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

inline std::vector<std::string> loggedTexts(Logger& log)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < log.recordCount(); ++i)
        texts.push_back(log.record(i).text);
    return texts;
}

} // namespace kv::test
