// The camera command texts a camera's blender plays: commands separated by
// ';', a word and its numbers each; texts without commands or with a value
// that is no number are refused and give no list.
#include "core/log/Logger.h"
#include "scene/CameraCommands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kv {
namespace {

TEST(CameraCommands, TextsAndTheListsTheyGive)
{
    ScopedLogger log;
    struct Case {
        const char* text;
        bool parsed;
        const char* list; // name(values) per command
        const char* what;
    };
    const Case cases[] = {
        {"fov 60", true, "fov(60)", "one command"},
        {"fov 60; move 0 1 -3.5;stop", true, "fov(60)move(0,1,-3.5)stop()", "several, blanks optional"},
        {";; zoom 2 ;", true, "zoom(2)", "empty items between separators"},
        {"", false, "", "no text"},
        {" ; ", false, "", "only separators"},
        {"fov sixty", false, "", "a value that is no number"},
        {"fov 60; move 1 +2", false, "", "a bad value in a later command drops the whole list"},
    };
    for (const Case& c : cases) {
        std::vector<CameraCommand> list{{"old", {}}};
        EXPECT_EQ(parseCameraCommands(c.text, list), c.parsed) << c.what;
        std::ostringstream shown;
        for (const CameraCommand& command : list) {
            shown << command.name << "(";
            for (size_t i = 0; i < command.values.size(); ++i)
                shown << (i ? "," : "") << command.values[i];
            shown << ")";
        }
        EXPECT_EQ(shown.str(), c.list) << c.what;
    }
}

} // namespace
} // namespace kv
