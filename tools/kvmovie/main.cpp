// kvmovie: writes Ogg Theora movies made by code, for the sample game and
// for games that need a movie before they have their own.
//
//   kvmovie flat <out.ogv> <width> <height> <frames>
//   kvmovie lighthouse <out.ogv> <width> <height> <frames>
#include "common/ToolCommandLine.h"
#include "kvmovie/MovieWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Wrong usage ends with whatever refuseUsage returns, so this status stands only for a movie that
// was made but could not be written.
constexpr int EXIT_WRITE_FAILED = 1;
// USAGE repeats these limits as plain numbers (4096, 100000, 268435456), so a change here must be
// made there too.
constexpr int32_t MAX_SIDE = 4096;
constexpr int32_t MAX_FRAMES = 100'000;
// Every frame is made in memory before it is coded.
constexpr int64_t MAX_PIXELS = int64_t{1} << 28;

constexpr const char* USAGE =
    "Usage: kvmovie flat <out.ogv> <width> <height> <frames>\n"
    "       kvmovie lighthouse <out.ogv> <width> <height> <frames>\n"
    "\n"
    "Writes a movie made by code as Ogg Theora (4:2:0, no sound), the format the\n"
    "game plays into a texture of the movie's name, making missing folders:\n"
    "  flat        one flat colour a frame, in turn black, white, red, green and\n"
    "              blue, at 10 frames a second\n"
    "  lighthouse  a beam of light turning over a dark sea, at 15 frames a second\n"
    "<width> and <height> are multiples of 16 from 16 to 4096 pixels; <frames> is\n"
    "from 1 to 100000, and all of them hold at most 268435456 pixels. A movie\n"
    "plays with the ambient sound of its name, when the packages hold one.\n"
    "\n"
    "Options:\n"
    "  --help      show this text\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written, 2 wrong usage.\n";

int refuse(const std::string& problem)
{
    return kv::tools::refuseUsage("kvmovie", problem, USAGE);
}

// Reads a decimal number that fills the whole text. strtol stops at the first character it can't
// use, so "12x" leaves `end` before the end and is refused. Empty text needs its own test, because
// there `end` already equals the end. A number too large for long comes back as the limit of long,
// which lies outside the billion allowed here, so the cast to int32_t can't lose digits. `value`
// stays untouched on failure.
bool parseWhole(const std::string& text, int32_t& value)
{
    char* end = nullptr;
    const long read = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || read < -1'000'000'000L || read > 1'000'000'000L)
        return false;
    value = static_cast<int32_t>(read);
    return true;
}

// "" for a multiple of 16 within the sides a movie may have; else why not.
std::string sideProblem(const std::string& name, const std::string& text, int32_t& value)
{
    // `value` is set as soon as the text is a number, even when the side is then refused: 100 is
    // stored, but 100 % 16 is 4, so a problem comes back. Callers must look at the problem before
    // using the value.
    if (parseWhole(text, value) && value >= 16 && value <= MAX_SIDE && value % 16 == 0)
        return "";
    return name + " must be a multiple of 16 from 16 to " + std::to_string(MAX_SIDE) + " (Theora codes blocks of "
           "16 x 16 pixels), not [" + text + "]";
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    if (arguments.empty())
        return refuse("no kind of movie named: flat or lighthouse");
    const std::string& command = arguments[0];
    if (command != "flat" && command != "lighthouse")
        return refuse("unknown kind of movie [" + command + "]: flat or lighthouse");
    // Five are the kind of movie and its four arguments. The message leaves the kind out of its
    // count, hence the minus one.
    if (arguments.size() != 5)
        return refuse(command + " takes <out.ogv> <width> <height> <frames> (4 arguments), not " +
                      std::to_string(arguments.size() - 1));
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
    // The checks below run in a chain where the first problem stops the rest, so the person sees
    // one reason and later checks can rely on the values before them.
    std::string problem = sideProblem("<width>", arguments[2], width);
    if (problem.empty())
        problem = sideProblem("<height>", arguments[3], height);
    if (problem.empty() && !(parseWhole(arguments[4], frames) && frames >= 1 && frames <= MAX_FRAMES))
        problem = "<frames> must be a whole number from 1 to " + std::to_string(MAX_FRAMES) + ", not [" +
                  arguments[4] + "]";
    // Width, height and frames are each in range here. Their product can still reach 4096 * 4096 *
    // 100000, far over 32 bits, so the first factor is widened before multiplying. At 640 x 480 a
    // frame has 307200 pixels, so 873 frames pass and 874 are refused.
    if (problem.empty() && int64_t{width} * height * frames > MAX_PIXELS)
        problem = "<width> x <height> x <frames> must be at most " + std::to_string(MAX_PIXELS) +
                  " pixels (every frame is made in memory first), not " + std::to_string(int64_t{width} * height * frames);
    if (!problem.empty())
        return refuse(problem);
    const kv::MovieClip clip = command == "flat" ? kv::flatClip(width, height, kv::fixtureColours(), frames)
                                                 : kv::lighthouseClip(width, height, frames);
    if (!kv::writeTheoraFile(clip, arguments[1])) {
        std::fprintf(stderr, "kvmovie: can't write %s\n", arguments[1].c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
