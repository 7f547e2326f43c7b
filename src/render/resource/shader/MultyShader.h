// A shader set: one effect compiled into many permutations, each selected by
// a small record of integer flags (the set's Setup). A set knows how many
// values each flag takes, which combinations are valid, and how a
// combination becomes a program name (the package key without its profile),
// an entry of its program tables and the preprocessor macros it is built
// with. Its program tables hold the programs the shader core's two load
// passes build; they are kept sparse (entry index to program): the dynamic
// set's 777,600 and 77,760 entries hold 13,560 and 1,316 programs.
#pragma once

#include "render/resource/shader/ShaderMacroList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv {

class DeviceStateCache;
class ShaderCore;
class ShaderProgram;

// The shader core's two profile indices while it enumerates (the water sets'
// validity reads them).
struct ShaderProfileIndices {
    int32_t vertex = 0;
    int32_t pixel = 0;
};

// Flag values, named as the effect sources name them.
enum ShaderFlagValue : int32_t {
    WAVE_NO = 0, WAVE_1 = 1, WAVE_2 = 2,
    DEPTH_NO = 0, DEPTH_YES = 1,
    LIGHT_NONE = 0, LIGHT_POINT = 1, LIGHT_DIRECT = 2,
    PARALLAX_NO = 0, PARALLAX_YES = 1, PARALLAX_OCCLUSION = 2, PARALLAX_RELIEF = 3,
    LMASK_NO = 0, LMASK_YES = 1,
    LMODE_NO = 0, LMODE_ATTEN = 1, LMODE_ATTENMAP = 2,
    AMBIENT_NO = 0, AMBIENT_BASE = 1, AMBIENT_TILE = 2, AMBIENT_LM = 3, AMBIENT_SKIN = 4, AMBIENT_UNIT = 5,
    SPECULAR_NO = 0, SPECULAR_CONST = 1, SPECULAR_MAP = 2, SPECULAR_AMAP = 3,
    ENVMAP_NO = 0, ENVMAP_VIEW_CONST = 1, ENVMAP_VIEW_MASK = 2, ENVMAP_REFLECT_CONST = 3, ENVMAP_REFLECT_MASK = 4,
    TERRAIN_NO = 0, TERRAIN_1 = 1, TERRAIN_2 = 2,
    NORMALMAP_NONE = 0, NORMALMAP_COMPRESSED = 1,
    WATER_RIVER = 0, WATER_LAKE = 1, WATER_OCEAN = 2,
    VERTEXDEBUG_TANGENT = 0, VERTEXDEBUG_BINORMAL = 1, VERTEXDEBUG_NORMAL = 2, VERTEXDEBUG_LIGHT = 3,
    VERTEXDEBUG_EYE = 4, VERTEXDEBUG_COLORTANGENT = 5, VERTEXDEBUG_COLORBINORMAL = 6, VERTEXDEBUG_COLORNORMAL = 7,
};

// The name suffix of each flag's values; a value outside the table adds nothing.
namespace shader_suffix {
std::string_view bones(int32_t value);
std::string_view terrain(int32_t value);
std::string_view envmap(int32_t value);
std::string_view light(int32_t value);
std::string_view lmask(int32_t value);
std::string_view ambient(int32_t value);
std::string_view specular(int32_t value);
std::string_view normalmap(int32_t value);
std::string_view parallax(int32_t value);
std::string_view lmode(int32_t value);
std::string_view depth(int32_t value);
std::string_view wave(int32_t value);
std::string_view water(int32_t value);
std::string_view vertexDebug(int32_t value);
} // namespace shader_suffix

// One digit of a mixed-radix counter: a Setup field and how many values it takes.
struct ShaderFlagDigit {
    int32_t* value;
    int32_t radix;
};

// One digit of an entry index: the value used and the radix it must lie in.
struct ShaderIndexDigit {
    int32_t value;
    int32_t radix;
};

class MultyShader {
public:
    // What an entry index gives when a flag lies outside its radix.
    static constexpr int32_t NO_ENTRY = -1;
    // Names are cut to this many characters.
    static constexpr size_t NAME_LIMIT = 255;

    MultyShader(int32_t sourceId, int32_t vertexSlot, int32_t pixelSlot);
    virtual ~MultyShader();
    MultyShader(const MultyShader&) = delete;
    MultyShader& operator=(const MultyShader&) = delete;

    int32_t sourceId() const { return sourceId_; }
    int32_t vertexSlot() const { return vertexSlot_; }
    int32_t pixelSlot() const { return pixelSlot_; }

    // The global macros, then the set's flags.
    virtual void setupMacros(ShaderMacroList& macros, const ShaderMacroSettings& settings) const = 0;
    virtual std::string vertexShaderName() const = 0;
    virtual std::string pixelShaderName() const = 0;
    // The table entry of the current Setup, or NO_ENTRY.
    virtual int32_t vertexEntryIndex() const = 0;
    virtual int32_t pixelEntryIndex() const = 0;
    // Steps the Setup to the next valid permutation; restart begins anew.
    // False when there is none left.
    [[nodiscard]] virtual bool nextVertexPermutation(bool restart, const ShaderProfileIndices& profiles) = 0;
    [[nodiscard]] virtual bool nextPixelPermutation(bool restart, const ShaderProfileIndices& profiles) = 0;
    virtual void vertexShaderVersion(int32_t* major, int32_t* minor) const = 0;
    virtual void pixelShaderVersion(int32_t* major, int32_t* minor) const
    {
        *major = 2;
        *minor = 0;
    }
    virtual int32_t vertexTableSize() const = 0;
    virtual int32_t pixelTableSize() const = 0;

    // ---- the program tables
    // Loads every valid permutation of the kind the core's build mode asks
    // for (0 vertex, 1 pixel, anything else nothing); the first program that
    // fails ends the build with false, after its load message and its macros.
    [[nodiscard]] bool build(ShaderCore& core);
    // Makes the programs of the current Setup current, vertex first; an
    // empty entry, or a flag outside its radix, makes none current.
    void apply(ShaderCore& core) const;
    // The device shaders of every program let go; bodies and bindings stay.
    void releaseShaders(DeviceStateCache* cache);
    // Every program released and deleted; the tables end empty.
    void deleteAll(DeviceStateCache* cache);
    // The program of an entry; null when the entry is empty or there is none.
    ShaderProgram* vertexProgram(int32_t entry) const;
    ShaderProgram* pixelProgram(int32_t entry) const;
    ShaderProgram* currentVertexEntry() const { return vertexProgram(vertexEntryIndex()); }
    ShaderProgram* currentPixelEntry() const { return pixelProgram(pixelEntryIndex()); }
    // Filled entries.
    int32_t vertexProgramCount() const { return static_cast<int32_t>(vertexPrograms_.size()); }
    int32_t pixelProgramCount() const { return static_cast<int32_t>(pixelPrograms_.size()); }

protected:
    // Adds one to the innermost digit and carries outwards; false when the
    // outermost digit carries (every digit is then back at 0).
    static bool stepCounter(std::span<const ShaderFlagDigit> digits);
    // The enumeration step every set shares: a restart zeroes `reset` and
    // yields that combination (tested by `valid` when `testFirst`); otherwise
    // the counter steps past invalid combinations.
    template <typename Valid>
    static bool nextValid(bool restart, bool testFirst, std::span<const ShaderFlagDigit> digits,
        std::span<int32_t* const> reset, Valid valid)
    {
        if (restart) {
            for (int32_t* value : reset) {
                *value = 0;
            }
            if (!testFirst || valid()) {
                return true;
            }
        }
        while (stepCounter(digits)) {
            if (valid()) {
                return true;
            }
        }
        return false;
    }
    // Most significant digit first; NO_ENTRY when a value lies outside its
    // radix, so that such a flag never selects another permutation's entry.
    // Inline and unrolled: the sets ask for it at every draw, and the
    // radices, constants where the digits are listed, fold into the sums.
    template <size_t N>
    static int32_t entryIndex(const std::array<ShaderIndexDigit, N>& digits)
    {
        int32_t index = 0;
#pragma GCC unroll 16
        for (const ShaderIndexDigit& digit : digits) {
            if (digit.value < 0 || digit.value >= digit.radix) {
                return NO_ENTRY;
            }
            index = index * digit.radix + digit.value;
        }
        return index;
    }
    // `base` and the suffixes, cut to NAME_LIMIT.
    static std::string joinName(std::string_view base, std::initializer_list<std::string_view> suffixes);

private:
    using ProgramTable = std::unordered_map<int32_t, std::unique_ptr<ShaderProgram>>;

    [[nodiscard]] bool buildKind(ShaderCore& core, bool vertex);
    [[nodiscard]] bool createProgram(ShaderCore& core, bool vertex);

    int32_t sourceId_;
    int32_t vertexSlot_;
    int32_t pixelSlot_;
    ProgramTable vertexPrograms_;
    ProgramTable pixelPrograms_;
    // The last entry looked up in each table and its program: consecutive
    // draws of one material kind ask for the same entries, and a table
    // lookup per draw is a hash and a pointer chase. Forgotten whenever a
    // table changes.
    struct LastLookup {
        int32_t entry = NO_ENTRY;
        ShaderProgram* program = nullptr;
    };
    mutable LastLookup lastVertex_;
    mutable LastLookup lastPixel_;
    void forgetLookups()
    {
        lastVertex_ = {};
        lastPixel_ = {};
    }
    static ShaderProgram* lookUp(const ProgramTable& table, int32_t entry, LastLookup& last);
};

} // namespace kv
