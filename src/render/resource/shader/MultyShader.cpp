/*
 * Turns permutation flags into program name pieces and steps a set's flags through their
 * combinations. Each suffix function uses the flag value directly as the index into its own table,
 * so the order of a table is part of the package keys. stepCounter() writes through its digits'
 * pointers into the set's Setup, and names built afterwards describe the combination it has just
 * reached.
 */
#include "render/resource/shader/MultyShader.h"

#include <array>

namespace kv {

namespace {

template <size_t N>
std::string_view suffixOf(const std::array<std::string_view, N>& table, int32_t value)
{
    // The view points at a string literal, so it outlives the call and can be held without a copy.
    return value >= 0 && static_cast<size_t>(value) < N ? table[static_cast<size_t>(value)] : std::string_view();
}

// Bones 0 still adds a dash, and WATER and VERTEXDEBUG name their 0 too; the other tables leave 0
// unnamed.
constexpr std::array<std::string_view, 5> BONES {"-", "-1", "-2", "-3", "-4"};
constexpr std::array<std::string_view, 3> TERRAIN {"", "-T", "-T2"};
constexpr std::array<std::string_view, 5> ENVMAP {"", "VE", "VEm", "RE", "REm"};
constexpr std::array<std::string_view, 3> LIGHT {"", "+P", "+D"};
constexpr std::array<std::string_view, 2> LMASK {"", "+msk"};
constexpr std::array<std::string_view, 6> AMBIENT {"", "[B]", "[T]", "[Lm]", "[S]", "[U]"};
constexpr std::array<std::string_view, 3> SPECULAR {"", "S", "Sm"};
constexpr std::array<std::string_view, 2> NORMALMAP {"", "N"};
constexpr std::array<std::string_view, 4> PARALLAX {"", "#", "#o", "#r"};
constexpr std::array<std::string_view, 3> LMODE {"", "+A", "+Am"};
constexpr std::array<std::string_view, 2> DEPTH {"", "-DoF"};
constexpr std::array<std::string_view, 3> WAVE {"", "-wave1", "-wave2"};
constexpr std::array<std::string_view, 3> WATER {"-river", "-lake", "-ocean"};
constexpr std::array<std::string_view, 8> VERTEXDEBUG {
    "-dTangent", "-dBinormal", "-dNormal", "-dLight", "-dEye", "-dCT", "-dCB", "-dCN"};

} // namespace

namespace shader_suffix {
std::string_view bones(int32_t value) { return suffixOf(BONES, value); }
std::string_view terrain(int32_t value) { return suffixOf(TERRAIN, value); }
std::string_view envmap(int32_t value) { return suffixOf(ENVMAP, value); }
std::string_view light(int32_t value) { return suffixOf(LIGHT, value); }
std::string_view lmask(int32_t value) { return suffixOf(LMASK, value); }
std::string_view ambient(int32_t value) { return suffixOf(AMBIENT, value); }
std::string_view specular(int32_t value) { return suffixOf(SPECULAR, value); }
std::string_view normalmap(int32_t value) { return suffixOf(NORMALMAP, value); }
std::string_view parallax(int32_t value) { return suffixOf(PARALLAX, value); }
std::string_view lmode(int32_t value) { return suffixOf(LMODE, value); }
std::string_view depth(int32_t value) { return suffixOf(DEPTH, value); }
std::string_view wave(int32_t value) { return suffixOf(WAVE, value); }
std::string_view water(int32_t value) { return suffixOf(WATER, value); }
std::string_view vertexDebug(int32_t value) { return suffixOf(VERTEXDEBUG, value); }
} // namespace shader_suffix

bool MultyShader::stepCounter(std::span<const ShaderFlagDigit> digits)
{
    // The first digit turns fastest. With radices 2 and 3, (1, 0) wraps the first digit and
    // becomes (0, 1), which returns true; (1, 2) wraps both, leaves (0, 0) and returns false.
    for (const ShaderFlagDigit& digit : digits) {
        if (++*digit.value < digit.radix) {
            return true;
        }
        *digit.value = 0;
    }
    return false;
}

std::string MultyShader::joinName(std::string_view base, std::initializer_list<std::string_view> suffixes)
{
    std::string name(base);
    for (std::string_view suffix : suffixes) {
        name += suffix;
    }
    // The cut comes after joining, so the last suffixes are lost first, and names that differ only
    // past the limit become equal.
    if (name.size() > NAME_LIMIT) {
        name.resize(NAME_LIMIT);
    }
    return name;
}

} // namespace kv
