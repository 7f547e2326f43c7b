// kvsound: writes Ogg Vorbis sounds made by code, for the sample game and
// for games that need a sound before they have their own.
//
//   kvsound tone <out.ogg> <rate> <channels> <seconds> <hz>
//   kvsound music <out.ogg> <seconds>
//   kvsound ambient <out.ogg> <seconds>
//   kvsound click <out.ogg> <variant 1..3>
//   kvsound voice <out.ogg> <seconds>
#include "common/ToolCommandLine.h"
#include "kvsound/SoundWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_WRITE_FAILED = 1;
// For music, ambient and click. tone takes its rate from the command line and voice passes its own
// 22,050.
constexpr int32_t RATE = 44'100;
// Bounds the memory too, since a sound is built whole before it is encoded: 3600 s of stereo at
// 192,000 Hz is already 2,764,800,000 bytes of samples.
constexpr double MAX_SECONDS = 3600.0;

constexpr const char* USAGE =
    "Usage: kvsound tone <out.ogg> <rate> <channels> <seconds> <hz>\n"
    "       kvsound music <out.ogg> <seconds>\n"
    "       kvsound ambient <out.ogg> <seconds>\n"
    "       kvsound click <out.ogg> <variant>\n"
    "       kvsound voice <out.ogg> <seconds>\n"
    "\n"
    "Writes a sound made by code as Ogg Vorbis, the format the game plays,\n"
    "making missing folders:\n"
    "  tone     a sine of <hz> Hz at half of full scale, the same on every channel:\n"
    "           <rate> 8000 to 192000 samples a second, <channels> 1 or 2, <hz>\n"
    "           above 0 and below half the rate\n"
    "  music    soft chords, a second each, stereo at 44,100 Hz (pack it under the\n"
    "           mask music; longer than 10 s it streams)\n"
    "  ambient  soft noise, stereo at 44,100 Hz, fading in and out at its ends so\n"
    "           that it loops without a seam (mask ambient)\n"
    "  click    a short click of 0.12 s that dies away, mono at 44,100 Hz; <variant>\n"
    "           1, 2 or 3 sets its pitch: 1,200, 1,500 or 1,800 Hz (mask effect)\n"
    "  voice    a warble of syllables like a voice, mono at 22,050 Hz (mask voice,\n"
    "           whose sounds must be mono)\n"
    "<seconds> is above 0 and at most 3600.\n"
    "\n"
    "Options:\n"
    "  --help   show this text\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written, 2 wrong usage.\n";

// Hands back the exit status, so that main can refuse and leave in one statement.
int refuse(const std::string& problem)
{
    return kv::tools::refuseUsage("kvsound", problem, USAGE);
}

// A number of the whole text, in the C locale.
bool parseNumber(const std::string& text, double& value)
{
    // strtod stops at the first character it can't use, so `end` must have reached the end of the
    // text: "5s" is refused. Empty text would pass that test and needs its own. "inf", "nan" and
    // an overflowing "1e999" do parse and are refused by isfinite.
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// "" when `text` is a number within (above, atMost]; else why it is refused.
std::string numberProblem(const std::string& name, const std::string& text, double above, double atMost,
                          double& value)
{
    // The lower bound is excluded and the upper one included: for seconds, 0 is refused and 3600
    // accepted. `value` may have been written even when the text is refused.
    if (parseNumber(text, value) && value > above && value <= atMost)
        return "";
    // The bounds are cast because to_string of a double would print "3600.000000".
    return name + " must be a number above " + std::to_string(static_cast<int64_t>(above)) + " and at most " +
           std::to_string(static_cast<int64_t>(atMost)) + ", not [" + text + "]";
}

// "" when `text` is a whole number from `low` to `high`; else why it is refused.
std::string wholeProblem(const std::string& name, const std::string& text, int32_t low, int32_t high,
                         int32_t& value)
{
    // Parsed as a double, so "2.0" and "1e4" count as whole numbers while "1.5" does not. The
    // range is tested before the cast, which therefore can't overflow, and `value` is left alone
    // on refusal.
    double number = 0.0;
    if (parseNumber(text, number) && number == std::floor(number) && number >= low && number <= high) {
        value = static_cast<int32_t>(number);
        return "";
    }
    return name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not [" +
           text + "]";
}

// What each kind takes after the output file.
struct Kind {
    const char* name;
    // The length of this list fixes how many arguments main accepts, and the texts appear in its
    // message.
    std::vector<const char*> parameters;
};

// The branches in main must keep up with this table. A kind added only here would pass the checks
// and end in the last branch, which reads arguments[2] as seconds and makes the voice warble.
const Kind KINDS[] = {
    {"tone", {"<rate>", "<channels>", "<seconds>", "<hz>"}},
    {"music", {"<seconds>"}},
    {"ambient", {"<seconds>"}},
    {"click", {"<variant>"}},
    {"voice", {"<seconds>"}},
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    if (arguments.empty())
        return refuse("no kind of sound named: tone, music, ambient, click or voice");
    const std::string& command = arguments[0];
    const Kind* kind = nullptr;
    for (const Kind& candidate : KINDS) {
        if (command == candidate.name)
            kind = &candidate;
    }
    if (kind == nullptr)
        return refuse("unknown kind of sound [" + command + "]: tone, music, ambient, click or voice");
    // The 2 stands for the kind and the output file: tone takes 4 + 2 = 6 arguments. This check is
    // what makes the fixed indexes below valid, up to arguments[5] for tone.
    if (arguments.size() != kind->parameters.size() + 2) {
        std::string expected = "<out.ogg>";
        for (const char* parameter : kind->parameters)
            expected += std::string(" ") + parameter;
        // Counts the output file but not the kind itself, so tone is said to take 5 arguments.
        return refuse(command + " takes " + expected + " (" + std::to_string(kind->parameters.size() + 1) +
                      " arguments), not " + std::to_string(arguments.size() - 1));
    }
    const std::string& out = arguments[1];
    // Filled only when every value was accepted. `problem` keeps the first complaint, as each
    // later check runs only while it is still empty.
    kv::PcmSound sound;
    std::string problem;
    if (command == "tone") {
        int32_t rate = 0;
        int32_t channels = 0;
        double seconds = 0.0;
        double hz = 0.0;
        problem = wholeProblem("tone's <rate>", arguments[2], 8'000, 192'000, rate);
        if (problem.empty())
            problem = wholeProblem("tone's <channels>", arguments[3], 1, 2, channels);
        if (problem.empty())
            problem = numberProblem("tone's <seconds>", arguments[4], 0.0, MAX_SECONDS, seconds);
        // Needs the rate checked before it. A sine at half the rate or above can't be represented,
        // so the bound itself is excluded: at 44,100 Hz, 22,050 is refused and 22,049 accepted.
        if (problem.empty() && !(parseNumber(arguments[5], hz) && hz > 0.0 && hz < rate / 2.0))
            problem = "tone's <hz> must be a number above 0 and below half the rate (" + std::to_string(rate / 2) +
                      "), not [" + arguments[5] + "]";
        // 0.5 is the half of full scale that the usage text promises.
        if (problem.empty())
            sound = kv::sineTone(rate, channels, seconds, hz, 0.5);
    } else if (command == "click") {
        int32_t variant = 0;
        problem = wholeProblem("click's <variant>", arguments[2], 1, 3, variant);
        if (problem.empty())
            sound = kv::clickSound(RATE, variant);
    } else {
        // music, ambient and voice take nothing but a length, so they share its check, and
        // `command` puts the right name into the message.
        double seconds = 0.0;
        problem = numberProblem(command + "'s <seconds>", arguments[2], 0.0, MAX_SECONDS, seconds);
        // The noise gets a fixed seed, so that the same command makes the same sound each time.
        if (problem.empty() && command == "music")
            sound = kv::musicPhrase(RATE, seconds);
        else if (problem.empty() && command == "ambient")
            sound = kv::ambientNoise(RATE, seconds, 7);
        else if (problem.empty())
            sound = kv::voiceWarble(22'050, seconds);
    }
    // Nothing has touched the disk up to here, so a refused command line leaves an existing output
    // file as it was.
    if (!problem.empty())
        return refuse(problem);
    if (!kv::writeVorbisFile(sound, out)) {
        std::fprintf(stderr, "kvsound: can't write %s\n", out.c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
