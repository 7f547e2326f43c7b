/*
 * Turns scalars, vectors and matrices given by a caller into shader register writes that fit the
 * shape and type of a constant. The public setters wrap the data in an Input counted in 4-byte
 * values and call set(), which walks arrays and structs down to single constants; setLeaf() then
 * works out which value goes where, converts it and writes to sink_. Two figures travel along: the
 * return value says how far the read position moves, and *size how many values are left. They can
 * change by different amounts, so neither can be derived from the other. The setters return false
 * only for object constants; input that is too short is not reported.
 */
#include "platform/gfx/shader/GfxConstantPacker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kv::platform {

namespace {

// Subtraction that stops at 0. The counts are unsigned, so a plain 3 - 12 would wrap to a huge
// number and the loops would go on.
uint64_t less(uint64_t value, uint64_t amount)
{
    return value > amount ? value - amount : 0;
}

int32_t truncateToInt(float value)
{
    // Values an int cannot hold saturate; NaN reads 0.
    if (std::isnan(value)) {
        return 0;
    }
    // As a float this literal rounds to 2147483648, the first value an int cannot hold, so the
    // test catches exactly the values whose cast would be undefined.
    if (value >= 2147483647.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Every type other than bool and int is treated as float.
GfxParameterType numericType(GfxParameterType type)
{
    return type == GFX_TYPE_BOOL || type == GFX_TYPE_INT ? type : GFX_TYPE_FLOAT;
}

// Register i, component l of a block takes the value at offset
// i * rowStep + l * columnStep of `from`; the rest of the block stays as it is.
void copyBlock(const uint8_t* from, uint64_t registers, uint64_t size, uint64_t rowStep, uint64_t columnStep,
    float* block)
{
    // Nothing here checks bounds: setLeaf() must first have confirmed with holds() that the
    // furthest value lies inside the input.
    if (columnStep == 1) {
        // Vectors and row matrices: each register's values lie in a row.
        for (uint64_t i = 0; i < registers; ++i) {
            const uint8_t* values = from + i * rowStep * 4;
            // Any size but 1 to 3 copies four values, a full register.
            switch (size) {
            case 1: std::memcpy(block + i * 4, values, 4); break;
            case 2: std::memcpy(block + i * 4, values, 8); break;
            case 3: std::memcpy(block + i * 4, values, 12); break;
            default: std::memcpy(block + i * 4, values, 16); break;
            }
        }
        return;
    }
    if (registers == 4 && size == 4 && rowStep == 1 && columnStep == 4) {
        // A whole column matrix: the transpose of the sixteen values, one
        // register (column) a step.
        std::array<float, 16> rows {};
        std::memcpy(rows.data(), from, sizeof(rows));
        // With the values 0 to 15 as input, register 0 gets 0, 4, 8, 12 and register 1 gets 1, 5,
        // 9, 13.
        for (size_t column = 0; column < 4; ++column) {
            float* target = block + column * 4;
            target[0] = rows[column];
            target[1] = rows[4 + column];
            target[2] = rows[8 + column];
            target[3] = rows[12 + column];
        }
        return;
    }
    // The general case, for partial column matrices. With rowStep 1 and columnStep 4, component 2
    // of register 1 comes from value 1 + 2 * 4 = 9.
    for (uint64_t i = 0; i < registers; ++i) {
        for (uint64_t l = 0; l < size; ++l) {
            std::memcpy(block + i * 4 + l, from + (i * rowStep + l * columnStep) * 4, 4);
        }
    }
}

} // namespace

uint32_t GfxConstantPacker::Input::at(uint64_t index) const
{
    // Reading past the end, or from null data, gives 0. setStruct() relies on this when it clears
    // members with an empty input.
    if (data == nullptr || index >= count) {
        return 0;
    }
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + index * 4, 4);
    return value;
}

bool GfxConstantPacker::Input::holds(uint64_t start, uint64_t lastOffset) const
{
    // Written as a subtraction so that a sum cannot overflow; start < count must come first or
    // count - start would wrap. With 16 values, start 4 and last offset 11 fit, while 12 does not.
    return data != nullptr && start < count && lastOffset < count - start;
}

uint32_t GfxConstantPacker::convert(uint32_t raw, GfxParameterType from, GfxParameterType to)
{
    from = numericType(from);
    to = numericType(to);
    // Values pass as raw bits, and equal kinds return them unchanged. A bool given as 5 therefore
    // stays 5 for a bool target and becomes 1 only when converted from another kind.
    if (from == to) {
        return raw;
    }
    const auto asInt = static_cast<int32_t>(raw);
    const float asFloat = std::bit_cast<float>(raw);
    switch (to) {
    case GFX_TYPE_BOOL:
        return from == GFX_TYPE_FLOAT ? (asFloat != 0.0f ? 1u : 0u) : (asInt != 0 ? 1u : 0u);
    case GFX_TYPE_INT:
        if (from == GFX_TYPE_FLOAT) {
            return static_cast<uint32_t>(truncateToInt(asFloat));
        }
        // Only bool input gets here: equal kinds returned above and float was handled just before.
        return raw != 0 ? 1u : 0u;
    default:
        if (from == GFX_TYPE_INT) {
            return std::bit_cast<uint32_t>(static_cast<float>(asInt));
        }
        return std::bit_cast<uint32_t>(raw != 0 ? 1.0f : 0.0f);
    }
}

bool GfxConstantPacker::setScalar(int32_t index, const void* value, GfxParameterType type)
{
    const GfxConstantDesc& desc = node(index).desc;
    // Only scalar constants are written. A vector or matrix constant keeps its registers, yet the
    // call still reports success; only an object constant gives false.
    if (desc.parameterClass == GFX_CLASS_SCALAR) {
        uint64_t size = 1;
        set(index, Input {value, 1, type}, &size, static_cast<uint32_t>(desc.columns), GFX_CLASS_SCALAR, 0);
    }
    return desc.parameterClass != GFX_CLASS_OBJECT;
}

bool GfxConstantPacker::setScalarArray(int32_t index, const void* values, size_t count, GfxParameterType type)
{
    const GfxConstantDesc& desc = node(index).desc;
    if (desc.parameterClass == GFX_CLASS_OBJECT) {
        return false;
    }
    // Passing the constant's own column count makes the input tightly packed: for three columns,
    // the second row starts at value 3.
    uint64_t size = count;
    set(index, Input {values, count, type}, &size, static_cast<uint32_t>(desc.columns), GFX_CLASS_SCALAR, 0);
    return true;
}

bool GfxConstantPacker::setVectorArray(int32_t index, const float* vectors, uint32_t count, bool single)
{
    const GfxParameterClass parameterClass = node(index).desc.parameterClass;
    if (parameterClass == GFX_CLASS_OBJECT) {
        return false;
    }
    const bool matrix = parameterClass == GFX_CLASS_MATRIX_ROWS || parameterClass == GFX_CLASS_MATRIX_COLUMNS;
    // A single vector given for a matrix constant is ignored, but still counts as success.
    if (!single || !matrix) {
        uint64_t size = uint64_t {count} * 4;
        set(index, Input {vectors, size, GFX_TYPE_FLOAT}, &size, 4, GFX_CLASS_VECTOR, 0);
    }
    return true;
}

bool GfxConstantPacker::setMatrixArray(int32_t index, const float* matrices, uint32_t count, bool transpose)
{
    if (node(index).desc.parameterClass == GFX_CLASS_OBJECT) {
        return false;
    }
    // Widened before the multiplication, so a large count cannot overflow 32 bits. The matrix data
    // is not rearranged; transpose only picks the input class, which later decides the reading
    // steps.
    uint64_t size = uint64_t {count} * 16;
    set(index, Input {matrices, size, GFX_TYPE_FLOAT}, &size, 4,
        transpose ? GFX_CLASS_MATRIX_ROWS : GFX_CLASS_MATRIX_COLUMNS, 0);
    return true;
}

uint64_t GfxConstantPacker::set(int32_t index, const Input& input, uint64_t* size, uint32_t inputColumns,
    GfxParameterClass inputClass, uint64_t start)
{
    const GfxConstantTable::Node& current = node(index);
    const GfxConstantDesc& desc = current.desc;
    const auto values = static_cast<uint64_t>(desc.rows) * static_cast<uint64_t>(desc.columns);
    // Too little input for one whole element writes nothing. Setting *size to 0 also ends the
    // loops over enclosing arrays: a 4x4 matrix offered 12 values is skipped, and so are the
    // elements after it.
    if (*size < values) {
        *size = 0;
        return 0;
    }
    if (desc.parameterClass == GFX_CLASS_STRUCT) {
        return setStruct(current, input, size, inputColumns, inputClass, start);
    }
    if (desc.elements > 1 && current.childCount > 0) {
        uint64_t used = 0;
        // Each child is one element and starts where the previous one stopped. The loop ends when
        // the input runs out, so later elements keep their registers.
        for (int32_t i = 0; i < current.childCount && *size > 0; ++i) {
            used += set(current.firstChild + i, input, size, inputColumns, inputClass, start + used);
            // Each matrix fills four vector elements, one per column, then
            // the next matrix begins.
            if (inputClass == GFX_CLASS_MATRIX_ROWS && desc.parameterClass == GFX_CLASS_VECTOR && i % 4 == 3) {
                // Each vector moved the position by only 1, to begin at the next column. Four of
                // them make 4, and 12 more reach 16, the start of the next matrix.
                used += 12;
                *size = less(*size, 12);
            }
        }
        return used;
    }
    return setLeaf(desc, input, size, inputColumns, inputClass, start);
}

uint64_t GfxConstantPacker::setStruct(const GfxConstantTable::Node& current, const Input& input, uint64_t* size,
    uint32_t inputColumns, GfxParameterClass inputClass, uint64_t start)
{
    const GfxConstantDesc& desc = current.desc;
    if (current.childCount == 0) {
        return 0;
    }
    // An input without data reads as 0 everywhere, so setting a member from it clears its
    // registers.
    const Input zeros {nullptr, 0, input.type};
    const auto values = static_cast<uint64_t>(desc.rows) * static_cast<uint64_t>(desc.columns);
    const bool boolSet = desc.registerSet == GFX_REGISTER_BOOL;
    uint64_t used = 0;
    if (desc.elements > 1) {
        // An array of structs takes the last whole structure of the input
        // into its first element and leaves the others alone.
        const uint64_t whole = std::min<uint64_t>(static_cast<uint64_t>(desc.elements) - 1, *size / values - 1);
        // set() has already checked that at least one structure fits, so the subtraction does not
        // go below 0. For 3 elements of 4 values and 16 values given, whole is min(2, 3) = 2, and
        // reading starts 8 values in.
        used = whole * values;
        if (inputClass == GFX_CLASS_MATRIX_ROWS && !boolSet) {
            set(current.firstChild, zeros, size, inputColumns, inputClass, 0);
        } else {
            used += set(current.firstChild, input, size, inputColumns, inputClass, start + used);
        }
        return used;
    }
    if (inputClass == GFX_CLASS_MATRIX_ROWS && boolSet) {
        // Bool members read the transpose of the first matrix given.
        std::array<uint32_t, 16> transposed {};
        for (uint32_t row = 0; row < 4; ++row) {
            for (uint32_t column = 0; column < 4; ++column) {
                // Value 6, row 1 and column 2, moves to index 9.
                transposed[column * 4 + row] = input.at(row * 4 + column);
            }
        }
        const Input matrix {transposed.data(), 16, input.type};
        // The values are already transposed, so the members read them as consecutive scalars. The
        // local array outlives the calls that use it.
        for (int32_t i = 0; i < current.childCount; ++i) {
            used += set(current.firstChild + i, matrix, size, inputColumns, GFX_CLASS_SCALAR, start + used);
        }
    } else if (inputClass == GFX_CLASS_MATRIX_ROWS) {
        // The first member takes the values; the others are cleared.
        used = set(current.firstChild, input, size, inputColumns, inputClass, start);
        // The results of these calls are dropped, so clearing does not move the read position.
        for (int32_t i = 1; i < current.childCount; ++i) {
            set(current.firstChild + i, zeros, size, inputColumns, inputClass, 0);
        }
    } else {
        // Members read consecutive values whatever the input class was: after a member of four
        // values, the next one starts at offset 4.
        for (int32_t i = 0; i < current.childCount; ++i) {
            used += set(current.firstChild + i, input, size, inputColumns, GFX_CLASS_SCALAR, start + used);
        }
    }
    return used;
}

uint64_t GfxConstantPacker::setLeaf(const GfxConstantDesc& desc, const Input& input, uint64_t* size,
    uint32_t inputColumns, GfxParameterClass inputClass, uint64_t start)
{
    uint64_t registerCount = 0;
    uint64_t registerSize = 0;
    uint64_t rowStep = 1;
    uint64_t columnStep = 1;
    const auto rows = static_cast<uint64_t>(desc.rows);
    const auto columns = static_cast<uint64_t>(desc.columns);
    // A negative register count becomes 0; cast directly to unsigned it would turn into a huge
    // one.
    const auto available = static_cast<uint64_t>(std::max(desc.registerCount, 0));
    switch (desc.parameterClass) {
    case GFX_CLASS_SCALAR:
    case GFX_CLASS_VECTOR:
    case GFX_CLASS_MATRIX_ROWS:
        // A register holds one row. Usually register 1 of a 4x4 constant reads values 4 to 7; for
        // GFX_CLASS_MATRIX_ROWS input the steps swap and it reads 1, 5, 9, 13.
        registerCount = std::min(available, rows);
        (inputClass == GFX_CLASS_MATRIX_ROWS ? columnStep : rowStep) = inputColumns;
        registerSize = columns;
        break;
    case GFX_CLASS_MATRIX_COLUMNS:
        // A register holds one column, so the steps are the other way round: register 1 usually
        // reads 1, 5, 9, 13, and 4 to 7 for GFX_CLASS_MATRIX_ROWS input.
        registerCount = std::min(available, columns);
        (inputClass == GFX_CLASS_MATRIX_ROWS ? rowStep : columnStep) = inputColumns;
        registerSize = rows;
        break;
    default:
        return 0;
    }

    // How many input values the constant stands for, by the shape of both.
    const bool matrix =
        desc.parameterClass == GFX_CLASS_MATRIX_ROWS || desc.parameterClass == GFX_CLASS_MATRIX_COLUMNS;
    uint64_t used = 0;
    switch (inputClass) {
    case GFX_CLASS_SCALAR:
        used = rows * columns;
        *size = less(*size, used);
        break;
    case GFX_CLASS_VECTOR:
        if (desc.parameterClass == GFX_CLASS_MATRIX_ROWS) {
            if (*size < registerCount * 4) {
                *size = 0;
                return 0;
            }
            used = 4 * registerCount;
            *size -= used;
        } else if (desc.parameterClass == GFX_CLASS_MATRIX_COLUMNS) {
            // The position moves by the rows while *size falls by the registers. A constant of 3
            // rows in 4 registers moves on by 12 values but spends 16.
            used = 4 * registerSize;
            *size = less(*size, 4 * registerCount);
        } else {
            used = desc.parameterClass == GFX_CLASS_SCALAR ? 1 : 4;
            *size = less(*size, used);
        }
        break;
    default:
        if (matrix) {
            if (*size < 16) {
                *size = 0;
                return 0;
            }
            used = 16;
        } else if (desc.parameterClass == GFX_CLASS_SCALAR) {
            // Moving by 4 makes successive scalars read the first value of successive rows.
            // Vectors below do the reverse and move by 1, so that each one reads the next column.
            used = inputClass == GFX_CLASS_MATRIX_ROWS ? 4 : 1;
        } else {
            used = inputClass == GFX_CLASS_MATRIX_ROWS ? 1 : 4;
        }
        *size = less(*size, used);
        break;
    }

    const GfxShaderStage stage = table_.stage();
    // Converts in two stages, first to the declared type and then to that of the register. An int
    // constant held in a float register thus turns 2.7 into 2 and stores 2.0.
    const auto value = [&](uint64_t offset, GfxParameterType registerType) {
        return convert(convert(input.at(start + offset), input.type, desc.type), desc.type, registerType);
    };
    switch (desc.registerSet) {
    case GFX_REGISTER_BOOL: {
        // Each bool takes a register of its own, so the limit is the number of values, not of
        // rows.
        const uint64_t count = std::min(available, rows * columns);
        uint64_t component = 0;
        for (uint64_t i = 0; i < count; ++i) {
            // i / registerSize is the row and component the place within it: with three per row, i
            // = 4 reads row 1, component 1.
            const auto bit = static_cast<int32_t>(value(i / registerSize * rowStep + component * columnStep,
                GFX_TYPE_BOOL));
            sink_.setBoolConstants(stage, desc.registerIndex + static_cast<int32_t>(i), &bit, 1);
            component = component + 1 >= registerSize ? 0 : component + 1;
        }
        return used;
    }
    case GFX_REGISTER_INT4:
        for (uint64_t i = 0; i < registerCount; ++i) {
            // Components the constant does not cover keep these defaults: a single int 5 is
            // written as 5, 0, 1, 0.
            std::array<int32_t, 4> vector {0, 0, 1, 0};
            for (uint64_t l = 0; l < registerSize; ++l) {
                vector[l] = static_cast<int32_t>(value(i * rowStep + l * columnStep, GFX_TYPE_INT));
            }
            sink_.setIntConstants(stage, desc.registerIndex + static_cast<int32_t>(i), vector.data(), 1);
        }
        return used;
    case GFX_REGISTER_FLOAT4: {
        // Floats given for a float constant pass as they are.
        const bool plain = numericType(input.type) == GFX_TYPE_FLOAT && numericType(desc.type) == GFX_TYPE_FLOAT;
        const auto registerValue = [&](uint64_t offset) {
            return std::bit_cast<float>(plain ? input.at(start + offset) : value(offset, GFX_TYPE_FLOAT));
        };
        constexpr uint64_t BLOCK_REGISTERS = 4;
        if (registerCount > 0 && registerCount <= BLOCK_REGISTERS) {
            // A matrix or vector goes in one write. A run the sink refuses
            // whole (one reaching past the end of the file) goes again a
            // register at a time, so the registers inside still take theirs.
            std::array<float, 4 * BLOCK_REGISTERS> block {};
            // The furthest value that will be read. Three rows in four registers with columnStep 4
            // give 3 + 2 * 4 = 11. The test for registerCount > 0 above keeps the first
            // subtraction from wrapping.
            const uint64_t lastOffset = (registerCount - 1) * rowStep + (registerSize - 1) * columnStep;
            if (plain && input.holds(start, lastOffset)) {
                // Every draw sets its matrices and vectors so: floats, all
                // inside the input, copied as they are without a bounds
                // check and a conversion per value.
                copyBlock(static_cast<const uint8_t*>(input.data) + start * 4, registerCount, registerSize, rowStep,
                    columnStep, block.data());
            } else {
                // Taken when a conversion is needed or the input ends too early; missing values
                // then read as 0.
                for (uint64_t i = 0; i < registerCount; ++i) {
                    for (uint64_t l = 0; l < registerSize; ++l) {
                        block[i * 4 + l] = registerValue(i * rowStep + l * columnStep);
                    }
                }
            }
            if (sink_.setFloatConstants(stage, desc.registerIndex, block.data(), static_cast<int32_t>(registerCount))) {
                return used;
            }
            for (uint64_t i = 0; i < registerCount; ++i) {
                sink_.setFloatConstants(stage, desc.registerIndex + static_cast<int32_t>(i), block.data() + i * 4, 1);
            }
            return used;
        }
        // Constants of more than four registers go one register at a time. The vector is made anew
        // for each, so components beyond registerSize are written as 0.
        for (uint64_t i = 0; i < registerCount; ++i) {
            std::array<float, 4> vector {};
            for (uint64_t l = 0; l < registerSize; ++l) {
                vector[l] = registerValue(i * rowStep + l * columnStep);
            }
            sink_.setFloatConstants(stage, desc.registerIndex + static_cast<int32_t>(i), vector.data(), 1);
        }
        return used;
    }
    // Other register sets write nothing and report 0 values used, although *size has already been
    // lowered above.
    default:
        return 0;
    }
}

} // namespace kv::platform
