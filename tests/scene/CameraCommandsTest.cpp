// The camera command language: the records each text gives, and for faulty
// texts the messages logged, after which no part of the text is kept.
#include "core/log/Logger.h"
#include "scene/CameraCommands.h"
#include "support/LoggedTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

// Has to agree with the factor the parser uses, and is slightly below pi / 180. Dividing by the
// exact value instead would show a yaw of 90 as 89.9973 and break the text comparison.
constexpr float DEG = 0.017452778f;

// The fields a case cares about, shown so that a table row reads as the
// record it expects; fields left at 0 are not shown.
std::string shownCommand(const CameraCommand& c)
{
    // Numbers are printed with the stream's default six digits, which hides float rounding such as
    // that of 0.4. The hex setting stays on until reset, so dec must follow the flags.
    std::ostringstream out;
    out << "[" << c.camera << " flags=0x" << std::hex << c.flags << std::dec;
    auto field = [&](const char* name, float value) {
        if (value != 0.0f)
            out << " " << name << "=" << value;
    };
    field("blend", c.blendTime);
    // The curve is hidden at 1, not at 0, because 1 is what a text without a curve gives.
    if (c.blendCurve != 1.0f)
        out << " curve=" << c.blendCurve;
    if (c.pictureBlend)
        out << " picture";
    field("hold", c.hold);
    auto entity = [&](const char* name, const CameraEntity& e) {
        // Shown as soon as one part is set, with empty parts left blank: "hero//0.4" has an object
        // and an offset but no bone.
        if (e.object[0] || e.bone[0] || e.offset != 0.0f)
            out << " " << name << "=" << e.object << "/" << e.bone << "/" << e.offset;
    };
    entity("target", c.target);
    entity("centre", c.centre);
    field("yaw", c.rotation[0] / DEG);
    field("pitch", c.rotation[1] / DEG);
    field("twist", c.twist / DEG);
    field("zoom", c.zoom);
    field("fov", c.fov);
    field("panx", c.pan[0]);
    field("pany", c.pan[1]);
    if (c.shakeAxes) {
        out << " shake=" << c.shakeAxes;
        // The axis bits are 1 for x, 2 for y and 4 for z, so "shake=3" means x and y. The pairs
        // after it appear in axis order and without axis names.
        const CameraShake* shakes[] = {&c.shakeX, &c.shakeY, &c.shakeZ};
        for (const CameraShake* s : shakes)
            if (s->amplitude != 0.0f || s->frequency != 0.0f)
                out << " (" << s->amplitude / DEG << "," << s->frequency << ")";
    }
    out << "]";
    return out.str();
}

std::string shownStack(const CameraStack& stack)
{
    std::string shown;
    for (const CameraCommand& command : stack.commands())
        shown += shownCommand(command);
    return shown;
}

TEST(CameraCommands, TextsAndTheRecordsTheyGive)
{
    struct Case {
        const char* text;
        const char* records;
    };
    // Lengths and percentages are in hundredths: ":40" gives 0.4 and "z150" gives 1.5. The rows
    // also show the flag bits: 0x2 is there by default and "." removes it, "!" adds 0x1, "*" 0x4,
    // "@" 0x8, "r" 0x10, "p" 0x80, a leading blend time 0x100 and "f" 0x200. So "2:0.5 [3
    // !.door_cam *hero:40 f20]" is 0x100 + 0x1 + 0x4 + 0x200 = 0x305. Left out shake values become
    // 20 degrees and 1.
    const Case cases[] = {
        {"[cam]", "[cam flags=0x2]"},
        {"2:0.5 [3 !.door_cam *hero:40 f20]",
            "[door_cam flags=0x305 blend=2 curve=0.5 hold=3 target=hero//0.4 fov=0.2]"},
        {"[cam *hero]", "[cam flags=0x6 target=hero/bip01 head/0]"},
        {"[cam *hero:spine]", "[cam flags=0x6 target=hero/spine/1e-10]"},
        {"[cam @150]", "[cam flags=0xa centre=//1.5]"},
        {"[cam @keeper:-20 r90,-10]", "[cam flags=0x1a centre=keeper//-0.2 yaw=90 pitch=-10]"},
        {"[cam r,30]", "[cam flags=0x12 pitch=30]"},
        {"[cam $x $y 5,2]", "[cam flags=0x2 shake=3 (20,1) (5,2)]"},
        {"[cam $z,3]", "[cam flags=0x2 shake=4 (20,3)]"},
        {"[cam t45 z150 p10,-20]", "[cam flags=0xe2 twist=45 zoom=1.5 panx=0.1 pany=-0.2]"},
        {"[cam p]", "[cam flags=0x82]"},
        {"[-1 cam]", "[cam flags=0x2 hold=-1]"},
        {"[!cam]", "[cam flags=0x3]"},
        {"b2 [cama]", "[cama flags=0x102 blend=2 picture]"},
        {"2 [5 cama] 1 [3 camb]", "[cama flags=0x102 blend=2 hold=5][camb flags=0x102 blend=1 hold=3]"},
        {"[a]\n\r[b]  \n", "[a flags=0x2][b flags=0x2]"},
        {"  [ 1.5.7 cam ]", "[cam flags=0x2 hold=1.5]"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        CameraStack stack;
        EXPECT_TRUE(parseCameraCommands(stack, c.text)) << c.text;
        EXPECT_EQ(shownStack(stack), c.records) << c.text;
        // A text may parse and still log an error, so a clean log is checked separately.
        EXPECT_EQ(log->errorCount(), 0) << c.text;
        stack.clear();
    }
}

TEST(CameraCommands, FaultyTextsAndTheirMessages)
{
    struct Case {
        const char* text;
        std::vector<std::string> log; // errors, the text and its caret line
    };
    // Most messages take three lines: the message, the text and a caret under the place where
    // reading stopped. In "[cam p10 p20]" the caret stands under the second p, at index 9; at an
    // unexpected end it stands under the last character. One fault can log several messages, as
    // each level of the parser adds its own, and their order counts.
    const Case cases[] = {
        {"[cam p10 p20]",
            {"Camera pan already defined", "[cam p10 p20]", "         ^", "Expected end of camera position word '['",
                "[cam p10 p20]", "            ^"}},
        {"[cam 5]", {"Unexpected symbol", "[cam 5]", "     ^", "Expected end of camera position word '['", "[cam 5]",
                        "      ^"}},
        {"", {"Expected commands for camera. Found empty string"}},
        {" \n ", {"Expected commands for camera. Found empty string"}},
        {"cam]", {"Await for '[' symbol", "cam]", "^"}},
        {"[cam t10", {"Unexpected EOL: Await for float end", "[cam t10", "       ^", "Unexpected EOL", "[cam t10",
                         "       ^", "Expected end of camera position word '['", "[cam t10", "       ^"}},
        {"[cam f", {"Unexpected EOL: Await for float", "[cam f", "     ^", "Unexpected FOV EOL", "[cam f", "     ^",
                       "Expected end of camera position word '['", "[cam f", "     ^"}},
        {"[cam", {"Unexpected EOL : Await for text end", "[cam", "   ^", "Unexpected EOL", "[cam", "   ^"}},
        {"[cam $w]", {"Unknown effect type", "[cam $w]", "      ^", "Expected end of camera position word '['",
                         "[cam $w]", "       ^"}},
        {"[cam *a *b]", {"Camera target already defined", "[cam *a *b]", "        ^",
                            "Expected end of camera position word '['", "[cam *a *b]", "          ^"}},
    };
    for (const Case& c : cases) {
        // A new log for each case, because the whole log is compared; the "[before]" text must
        // therefore parse without logging anything.
        ScopedLogger log;
        CameraStack stack;
        ASSERT_TRUE(parseCameraCommands(stack, "[before]"));
        EXPECT_FALSE(parseCameraCommands(stack, c.text)) << c.text;
        EXPECT_EQ(test::loggedTexts(log.get()), c.log) << c.text;
        // A blank text logs one line without text or caret, while the other cases log at least
        // six, so the length of the log tells the two kinds apart.
        const bool blank = c.log.size() == 1;
        // The command from "[before]" shows the difference: a faulty text removes even what
        // earlier texts had put on the stack.
        EXPECT_EQ(stack.count(), blank ? 1 : 0) << c.text << ": a faulty text frees the stack, a blank one keeps it";
        stack.clear();
    }
}

TEST(CameraCommands, NamesAreCutToTheRecord)
{
    ScopedLogger log;
    CameraStack stack;
    const std::string name(300, 'n');
    // All three names are 300 characters long. The part after the colon starts with a letter, so
    // it is read as a bone and not as an offset.
    ASSERT_TRUE(parseCameraCommands(stack, "[" + name + " *" + name + ":" + name + "]"));
    // 127 characters and a terminator fill the 128 bytes of a name.
    EXPECT_EQ(std::strlen(stack[0].camera), 127u);
    EXPECT_EQ(std::strlen(stack[0].target.object), 127u);
    EXPECT_EQ(std::strlen(stack[0].target.bone), 127u);
    stack.clear();
}

TEST(CameraCommands, AppendsToWhatTheStackHolds)
{
    ScopedLogger log;
    CameraStack stack;
    ASSERT_TRUE(parseCameraCommands(stack, "[a]"));
    // One text with two words adds two commands behind the one already there, in the order
    // written; parsing does not clear the stack first.
    ASSERT_TRUE(parseCameraCommands(stack, "[b] [c]"));
    EXPECT_EQ(shownStack(stack), "[a flags=0x2][b flags=0x2][c flags=0x2]");
    stack.clear();
}

} // namespace
} // namespace kv
