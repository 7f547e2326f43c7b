/*
 * Checks which names count as staying inside their folder, and that the logging variant reports a
 * refusal and stays silent on success.
 */
#include "core/file/ContainedPath.h"
#include "core/log/Logger.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(ContainedPath, OnlyRelativeNamesThatStayInsideTheirFolderPass)
{
    using namespace std::string_literals;
    // Two dots matter as a whole path component, so "..door" and "a/.../b" pass while "sub/.."
    // does not. Backslashes separate components just as slashes do. The s suffix on the last name
    // keeps its embedded zero; a plain literal would end at "door" and pass.
    const struct {
        std::string name;
        bool contained;
    } cases[] = {
        {"door.ms4", true},
        {"sub/door.ms4", true},
        {"sub\\deeper\\door.ms4", true},
        {"..door", true},
        {"door..", true},
        {"a/.../b", true},
        {"./door", true},
        {"", false},
        {"..", false},
        {"../door", false},
        {"sub/../../door", false},
        {"sub\\..\\door", false},
        {"sub/..", false},
        {"/etc/passwd", false},
        {"\\windows", false},
        {"C:door", false},
        {"c:\\door", false},
        {"door\0/../x"s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isContainedPath(c.name), c.contained) << c.name;
}

TEST(ContainedPath, RefusalsAreLogged)
{
    ScopedLogger log;
    EXPECT_TRUE(checkContainedPath("scenes/door.ms4"));
    EXPECT_EQ(log->recordCount(), 0);
    EXPECT_FALSE(checkContainedPath("../secret"));
    EXPECT_EQ(log->lastText(), "Refused path [../secret]: it leaves its folder");
    EXPECT_EQ(log->record(0).kind, LOG_ERROR);
}

} // namespace
} // namespace kv
