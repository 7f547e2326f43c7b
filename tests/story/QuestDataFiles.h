// Quest files for the story tests, made by kvquest's writer: from fields
// (for damaged files) or from the text form.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvquest/QuestFileWriter.h"
#include "kvquest/QuestSource.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

inline tools::QuestCallFields questCall(const std::string& name, const std::string& a1 = "",
                                        const std::string& a2 = "", const std::string& a3 = "")
{
    return {name, std::nullopt, {a1, a2, a3}};
}

inline std::string questFileBytes(const tools::QuestFileFields& file)
{
    MemoryStream bytes;
    EXPECT_GE(tools::writeQuestFile(bytes, file), 0);
    return contentsOf(bytes);
}

// The compiled form of quests in the text form; a malformed text fails the test.
inline std::string compiledQuests(const std::string& source)
{
    tools::QuestFileFields file;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(tools::parseQuestSource(source, file, error, warnings)) << error;
    return questFileBytes(file);
}

} // namespace kv::test
