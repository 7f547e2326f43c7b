/*
 * Fills a physics surface from a text source in which each setting has a fixed line and its value
 * follows the first '='. The file is loaded, the surface is named after the path, and the settings
 * are read in a chain that stops at the first failure with a logged error. Fields read before a
 * failure stay changed, so the surface is complete only when the result is true. A source needs at
 * least 17 lines to pass.
 */
#include "character/SurfaceSource.h"

#include "character/PhysicsSurface.h"
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/util/TextLines.h"

#include <charconv>
#include <cstring>

namespace kv {

namespace {

// atof in the C locale: leading white space skipped, the longest number at
// the start read, 0 when there is none.
float leadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::strchr(" \t\n\v\f\r", text[at]) != nullptr)
        ++at;
    // from_chars takes no plus sign, so one is skipped here, except before a minus: "+-5" must
    // count as no number and give 0, not -5.
    if (at + 1 < text.size() && text[at] == '+' && text[at + 1] != '-')
        ++at;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    // A number outside a float's range gives 0 as well.
    return error == std::errc() ? value : 0.0f;
}

// Reads settings by line number on top of value(). It holds only a reference, so the list of lines
// must outlive it.
class SurfaceLines {
public:
    explicit SurfaceLines(const std::vector<std::string>& lines) : lines_(lines) {}

    // The text of line `number` (from 1); "" past the last line.
    const std::string& line(size_t number) const
    {
        static const std::string missing;
        return number <= lines_.size() ? lines_[number - 1] : missing;
    }

    // The text after the first '=' of the line; false when it has none.
    bool value(size_t number, std::string& out) const
    {
        const std::string& text = line(number);
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
            return false;
        // Everything after the sign is kept, spaces included: "x= 0.5" gives " 0.5", which still
        // reads as a number, while " true" is refused by truth().
        out = text.substr(equals + 1);
        return true;
    }

    // failure is the message's start: "<failure> from line [<line>]".
    bool number(size_t lineNumber, float& out, const char* failure) const
    {
        std::string text;
        if (!value(lineNumber, text))
            return logger().error("%s from line [%s]", failure, line(lineNumber).c_str());
        // Only a missing '=' fails; text without a number gives 0 and counts as read.
        out = leadingNumber(text);
        return true;
    }

    bool keyedNumber(size_t lineNumber, float& out, const char* key) const
    {
        std::string text;
        if (!value(lineNumber, text))
            return logger().error("Can`t read [%s] from line [%s]", key, line(lineNumber).c_str());
        out = leadingNumber(text);
        return true;
    }

    // A line that is skipped must still be there, whatever it holds.
    bool present(size_t lineNumber, const char* key) const
    {
        return lineNumber <= lines_.size() || logger().error("Can`t read [%s] from line []", key);
    }

    bool combine(size_t lineNumber, int32_t& mode, const char* failure) const
    {
        static constexpr struct {
            const char* word;
            CombineMode mode;
        } WORDS[] = {{"average", COMBINE_AVERAGE}, {"min", COMBINE_MIN}, {"max", COMBINE_MAX},
                     {"multiply", COMBINE_MULTIPLY}};
        std::string text;
        if (!value(lineNumber, text))
            return logger().error("%s from line [%s]", failure, line(lineNumber).c_str());
        // Any other word keeps the mode the surface had.
        for (const auto& word : WORDS)
            if (text == word.word)
                mode = word.mode;
        return true;
    }

    // "true" or "false" after the '='; false when the line holds neither.
    bool truth(size_t lineNumber, bool& out) const
    {
        std::string text;
        if (!value(lineNumber, text) || (text != "true" && text != "false"))
            return false;
        out = text == "true";
        return true;
    }

private:
    const std::vector<std::string>& lines_;
};

bool readSpring(const SurfaceLines& in, PhysicsSurface& surface)
{
    bool spring = false;
    if (!in.truth(8, spring))
        return logger().error("Can`t read spring status from line [%s]", in.line(8).c_str());
    if (!spring)
        return in.present(9, "spring_spring") && in.present(10, "spring_damper") && in.present(11, "spring_value");
    surface.flags |= PhysicsSurface::SURFACE_SPRING;
    return in.keyedNumber(9, surface.spring, "spring_spring") && in.keyedNumber(10, surface.damper, "spring_damper") &&
           in.keyedNumber(11, surface.targetValue, "spring_value");
}

bool readAnisotropy(const SurfaceLines& in, PhysicsSurface& surface)
{
    bool anisotropic = false;
    if (!in.truth(12, anisotropic))
        return logger().error("Can`t read [%s] from line [%s]", "Anysotropic", in.line(12).c_str());
    if (!anisotropic)
        return in.present(15, "dirOfAnysotropyX") && in.present(16, "dirOfAnysotropyY") &&
               in.present(17, "dirOfAnysotropyZ");
    surface.flags |= PhysicsSurface::SURFACE_ANISOTROPIC;
    // Read into a local, so a direction cut short by a failing line does not replace part of the
    // old one.
    Vector3 direction;
    if (!in.keyedNumber(15, direction.x, "dirOfAnysotropyX") || !in.keyedNumber(16, direction.y, "dirOfAnysotropyY") ||
        !in.keyedNumber(17, direction.z, "dirOfAnysotropyZ"))
        return false;
    surface.anisotropyDirection = direction;
    return true;
}

} // namespace

bool importSurfaceLines(const std::vector<std::string>& lines, const std::string& path, PhysicsSurface& surface)
{
    if (lines.empty())
        return logger().error("Can`t import surface [%s]", path.c_str());
    FilePath file(path);
    if (!file.empty()) {
        file.removeExtension();
        // The path's last part without its extension replaces the name the caller set: "a/ice.txt"
        // gives "ice".
        surface.name = file.component(file.count() - 1).substr(0, PhysicsSurface::MAX_NAME);
    }
    const SurfaceLines in(lines);
    std::string ignored;
    if (!in.value(2, ignored))
        return logger().error("Can`t read surface name from line [%s]", in.line(2).c_str());
    return in.number(3, surface.dynamicFriction, "Can`t read dynamic friction") &&
           in.number(4, surface.staticFriction, "Can`t read static friction") &&
           in.number(5, surface.restitution, "Can`t restitution") &&
           in.combine(6, surface.restitutionCombine, "Can`t read restitution combine mode") &&
           in.combine(7, surface.frictionCombine, "Can`t read friction combine mode") &&
           readSpring(in, surface) && readAnisotropy(in, surface) &&
           in.keyedNumber(13, surface.dynamicFrictionV, "dynamicFrictionV") &&
           in.keyedNumber(14, surface.staticFrictionV, "staticFrictionV");
}

bool importSurfaceSource(const std::string& path, PhysicsSurface& surface)
{
    TextFileLines file;
    if (!file.load(path, false))
        return logger().error("Can`t import surface [%s]", path.c_str());
    return importSurfaceLines(file.lines().lines, path, surface);
}

} // namespace kv
