// What one vector or matrix setter of a constant table writes for a constant
// that is a single run of float registers: the stage, the first register, the
// number of registers and, per register component, which of the setter's
// values it takes (or 0). It is worked out once, by running the table's own
// setter on marked values, so writing a value through it makes exactly the
// sink calls the setter makes, without the walk through the constant's node,
// its shape rules and a check per value on every draw.
//
// Only constants whose values the setter copies unconverted have a block:
// float types in the float register set, no struct, no array, at most one
// register run. For every other constant the block is unusable and the
// table's setter is the only path.
#pragma once

#include "platform/gfx/shader/GfxConstantTable.h"

#include <array>
#include <cstdint>

namespace kv::platform {

class GfxFloatBlock {
public:
    enum Setter : int32_t {
        SETTER_VECTOR,           // setVector: four values
        SETTER_MATRIX,           // setMatrix: sixteen values
        SETTER_MATRIX_TRANSPOSE, // setMatrixTranspose: sixteen values
    };

    // Values each setter takes.
    static constexpr int32_t valueCount(Setter setter) { return setter == SETTER_VECTOR ? 4 : 16; }

    // An unusable block.
    GfxFloatBlock() = default;
    // The block of `setter` on `handle`; unusable when the setter does more
    // than copy values into one register run there.
    static GfxFloatBlock of(const GfxConstantTable& table, GfxConstantHandle handle, Setter setter);

    bool usable() const { return registers_ >= 0; }
    GfxShaderStage stage() const { return stage_; }
    int32_t firstRegister() const { return first_; }
    // 0 when the setter writes nothing.
    int32_t registerCount() const { return registers_; }

    // What the setter does with `values` (valueCount of them), on a usable
    // block: one write of the run, and a write per register when the sink
    // refuses the run whole.
    void write(GfxConstantSink& sink, const float* values) const;

private:
    // The index that reads 0: one past the most values a setter takes.
    static constexpr uint8_t ZERO_INDEX = 16;

    GfxShaderStage stage_ = GFX_SHADER_VERTEX;
    int32_t first_ = 0;
    int32_t registers_ = -1;
    int32_t values_ = 0;
    // Per component of the run (the sixteen of four registers, those past
    // the run reading 0), the index of the value it takes.
    std::array<uint8_t, 16> sources_ = makeZeros();

    static constexpr std::array<uint8_t, 16> makeZeros()
    {
        std::array<uint8_t, 16> zeros {};
        zeros.fill(ZERO_INDEX);
        return zeros;
    }
};

} // namespace kv::platform
