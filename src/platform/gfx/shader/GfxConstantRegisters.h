// The constant register files of both shader stages, as a device holds them:
// global to the device, so a register keeps what the last write left until
// another write changes it, whichever program draws. Each stage counts its
// changes, and each register keeps the count of the change that last touched
// it, so that a program can tell which registers of its uploaded copy are
// stale. A write of the values a register already holds changes nothing.
#pragma once

#include "platform/gfx/shader/GfxConstantSink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::platform {

class GfxConstantRegisters final : public GfxConstantSink {
public:
    GfxConstantRegisters();

    bool setFloatConstants(GfxShaderStage stage, int32_t start, const float* values, int32_t count) override;
    bool setIntConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) override;
    bool setBoolConstants(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count) override;

    // Reads back `count` registers; false (nothing copied) outside the file.
    bool floatConstants(GfxShaderStage stage, int32_t start, float* values, int32_t count) const;
    bool intConstants(GfxShaderStage stage, int32_t start, int32_t* values, int32_t count) const;
    bool boolConstants(GfxShaderStage stage, int32_t start, int32_t* values, int32_t count) const;

    // Whole files, for uploads: 4 floats per register, 4 ints per register,
    // one int (0 or 1) per bool register.
    const float* floatData(GfxShaderStage stage) const { return files_[slot(stage)].floats.data(); }
    const int32_t* intData(GfxShaderStage stage) const { return files_[slot(stage)].ints.data(); }
    const int32_t* boolData(GfxShaderStage stage) const { return files_[slot(stage)].bools.data(); }

    // Grows with every accepted write to the stage that changes a register.
    uint64_t revision(GfxShaderStage stage) const { return files_[slot(stage)].revision; }
    // Per register, the stage's revision when it last changed.
    const uint64_t* floatStamps(GfxShaderStage stage) const { return files_[slot(stage)].floatStamps.data(); }
    const uint64_t* intStamps(GfxShaderStage stage) const { return files_[slot(stage)].intStamps.data(); }
    const uint64_t* boolStamps(GfxShaderStage stage) const { return files_[slot(stage)].boolStamps.data(); }
    // The stage's revision when a register of the kind last changed: a
    // program whose upload is at least this recent has none of that kind to
    // look for (most draws change floats only).
    uint64_t floatChanged(GfxShaderStage stage) const { return files_[slot(stage)].floatChanged; }
    uint64_t intChanged(GfxShaderStage stage) const { return files_[slot(stage)].intChanged; }
    uint64_t boolChanged(GfxShaderStage stage) const { return files_[slot(stage)].boolChanged; }

    // The registers [*first, *end) hold every float register of the stage
    // that changed after revision `since` (some inside may not have): what
    // an upload needs to look at instead of the whole file. False when the
    // recent writes no longer reach back that far.
    bool floatChangesSince(GfxShaderStage stage, uint64_t since, int32_t* first, int32_t* end) const;
    // The same writes one by one, newest first: `visit(first, end)` for the
    // registers [first, end) of each float write that changed a register
    // after revision `since` (some inside may not have). Every float
    // register of the stage that changed since lies in one of them. False,
    // with nothing visited, when the recent writes no longer reach back that
    // far.
    template <typename Visit>
    bool visitFloatChangesSince(GfxShaderStage stage, uint64_t since, Visit&& visit) const
    {
        const File& file = files_[slot(stage)];
        if (file.forgottenRevision > since) {
            return false;
        }
        // The ring holds the writes in revision order, so the first one not
        // after `since` ends the look.
        const size_t held = file.floatWriteCount < File::FLOAT_WRITES ? file.floatWriteCount : File::FLOAT_WRITES;
        for (size_t back = 1; back <= held; ++back) {
            const File::FloatWrite& write = file.floatWrites[(file.floatWriteCount - back) % File::FLOAT_WRITES];
            if (write.revision <= since) {
                break;
            }
            visit(write.first, write.end);
        }
        return true;
    }

    // Every register back to 0, as a new device starts.
    void clear();

private:
    struct File {
        std::vector<float> floats;
        std::vector<uint64_t> floatStamps;
        std::array<int32_t, 4 * GFX_INT_CONSTANTS> ints {};
        std::array<uint64_t, GFX_INT_CONSTANTS> intStamps {};
        std::array<int32_t, GFX_BOOL_CONSTANTS> bools {};
        std::array<uint64_t, GFX_BOOL_CONSTANTS> boolStamps {};
        uint64_t revision = 0;
        uint64_t floatChanged = 0;
        uint64_t intChanged = 0;
        uint64_t boolChanged = 0;
        // The float writes that changed something, latest last in a ring:
        // each one's revision and registers. Writes older than the ring
        // holds are summed up by the latest revision among them.
        struct FloatWrite {
            uint64_t revision = 0;
            int32_t first = 0;
            int32_t end = 0;
        };
        static constexpr size_t FLOAT_WRITES = 32;
        std::array<FloatWrite, FLOAT_WRITES> floatWrites {};
        size_t floatWriteCount = 0; // ever recorded
        uint64_t forgottenRevision = 0;
    };

    // Copies `count` registers of `width` words each into `file` from
    // `values` at register `start`, stamping those that change (and the
    // kind's `changed`).
    template <typename Word>
    static void store(File& file, Word* registers, uint64_t* stamps, uint64_t& changed, int32_t start,
        const Word* values, int32_t count, size_t width);

    static size_t slot(GfxShaderStage stage) { return stage == GFX_SHADER_PIXEL ? 1 : 0; }
    static bool inside(int32_t start, int32_t count, int32_t limit);

    std::array<File, GFX_SHADER_STAGE_COUNT> files_;
};

} // namespace kv::platform
