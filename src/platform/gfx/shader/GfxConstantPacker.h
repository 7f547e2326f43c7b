// Turns values handed to a constant table's setters into register writes.
// One packer serves one setter call: it walks the constant's node (array
// elements and struct members one after the other), consumes input values as
// the setter's input shape says, converts each value to the constant's
// declared type and then to the register set's type, and writes one register
// at a time, so registers outside the stage's file are dropped one by one.
//
// Input reads are bounded: a constant that would read past the values given
// reads 0 there instead.
#pragma once

#include "platform/gfx/shader/GfxConstantSink.h"
#include "platform/gfx/shader/GfxConstantTable.h"

#include <cstdint>

namespace kv::platform {

class GfxConstantPacker {
public:
    GfxConstantPacker(const GfxConstantTable& table, GfxConstantSink& sink) : table_(table), sink_(sink) {}

    // Scalar setters reach scalar constants only, single vectors no
    // matrices; every setter refuses (false) a sampler or other object.
    bool setScalar(int32_t node, const void* value, GfxParameterType type);
    bool setScalarArray(int32_t node, const void* values, size_t count, GfxParameterType type);
    // `single`: one vector, which reaches scalars, vectors and structs only.
    bool setVectorArray(int32_t node, const float* vectors, uint32_t count, bool single);
    // `transpose` writes the transpose of each matrix.
    bool setMatrixArray(int32_t node, const float* matrices, uint32_t count, bool transpose);

    // A value of type `from` as type `to` (bool, int, or float for any other).
    static uint32_t convert(uint32_t raw, GfxParameterType from, GfxParameterType to);

private:
    struct Input {
        const void* data = nullptr; // null: every value reads 0
        uint64_t count = 0;
        GfxParameterType type = GFX_TYPE_FLOAT;
        uint32_t at(uint64_t index) const;
        // Whether the values from `start` to `start + lastOffset` are all given.
        bool holds(uint64_t start, uint64_t lastOffset) const;
    };

    // Writes the constant of `node` from input values starting at `index`;
    // `size` is what is left of the input. Returns the input values the
    // constant stands for.
    uint64_t set(int32_t node, const Input& input, uint64_t* size, uint32_t inputColumns,
        GfxParameterClass inputClass, uint64_t index);
    uint64_t setStruct(const GfxConstantTable::Node& node, const Input& input, uint64_t* size,
        uint32_t inputColumns, GfxParameterClass inputClass, uint64_t index);
    uint64_t setLeaf(const GfxConstantDesc& desc, const Input& input, uint64_t* size, uint32_t inputColumns,
        GfxParameterClass inputClass, uint64_t index);
    const GfxConstantTable::Node& node(int32_t index) const
    {
        return table_.nodes()[static_cast<size_t>(index)];
    }

    const GfxConstantTable& table_;
    GfxConstantSink& sink_;
};

} // namespace kv::platform
