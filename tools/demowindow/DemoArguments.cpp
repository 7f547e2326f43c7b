/*
 * Turns command-line words into checked values for the demo tools. parseOptionPairs walks the
 * words and hands each known option with its value to the caller's function, which can use the
 * parsers here. Those work on a local value and write the caller's variable only on success, so a
 * refused word leaves the default in place.
 */
#include "demowindow/DemoArguments.h"

#include "platform/env/Environment.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kv::demo {
namespace {

// from_chars skips no spaces and stops at the first character it can't use, so "12a" is caught by
// comparing the end. Signs are refused beforehand because it would accept a minus for signed
// types.
template <typename T>
bool parseWhole(std::string_view text, T& value, int base = 10)
{
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool parseFrames(const std::string& text, long& frames)
{
    long value = 0;
    if (!parseWhole(text, value) || value < 1)
        return false;
    frames = value;
    return true;
}

bool parseColor(const std::string& text, uint32_t& color)
{
    uint32_t value = 0;
    if (text.size() != 6 || !parseWhole(text, value, 16))
        return false;
    color = value;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    int w = 0;
    int h = 0;
    // The split is at the first x: "800x600x2" leaves "600x2" for the height, which is refused.
    if (!parseWhole(std::string_view(text).substr(0, x), w) || !parseWhole(std::string_view(text).substr(x + 1), h) ||
        w < 1 || h < 1 || w > 8192 || h > 8192)
        return false;
    width = w;
    height = h;
    return true;
}

bool windowDrawsNowhere()
{
    const auto driver = platform::environmentVariable("SDL_VIDEODRIVER");
    return driver && (*driver == "offscreen" || *driver == "dummy");
}

Parsed refuse(const char* program, const char* usage, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n\n%s", program, reason.c_str(), usage);
    return Parsed::WRONG;
}

Parsed parseOptionPairs(int argc, char** argv, const char* program, const char* usage,
                        std::initializer_list<std::string_view> known, const TakeOption& take)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h")
            return Parsed::HELP;
        if (std::find(known.begin(), known.end(), option) == known.end())
            return refuse(program, usage, "unknown option " + option);
        if (i + 1 >= argc)
            return refuse(program, usage, "missing value after " + option);
        // The value is consumed unseen, so in "--size --help" the second word is a value and not a
        // call for help.
        const std::string reason = take(option, argv[++i]);
        if (!reason.empty())
            return refuse(program, usage, reason);
    }
    return Parsed::RUN;
}

} // namespace kv::demo
