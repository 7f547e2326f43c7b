// The screen-action data of a scene: its named screens in ascending name
// order (strcmp), names unique and non-empty, each owning its actions.
//
// Two outside forms: the compiled .as file (int32 screen count, then the
// screens) and the text source read with the engine's field reader
// ("screen NAME", then per action "grid NAME", its fields and 192 rows).
#pragma once

#include "core/resource/ResourceData.h"
#include "ui/ActionScreen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;

class KvSceneActionData final : public ResourceData {
public:
    KvSceneActionData() = default;
    KvSceneActionData(const KvSceneActionData&) = delete;
    KvSceneActionData& operator=(const KvSceneActionData&) = delete;

    // The resource manager's loader: the .as form read into new data.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvSceneActionData>& out);

    int32_t screenCount() const { return static_cast<int32_t>(screens_.size()); }
    ActionScreen& screen(int32_t index) { return screens_[static_cast<size_t>(index)]; }
    const ActionScreen& screen(int32_t index) const { return screens_[static_cast<size_t>(index)]; }
    const std::vector<ActionScreen>& screens() const { return screens_; }

    // The index of the screen named `name`, or -1; an empty name is never
    // found.
    int32_t findScreen(const char* name) const;
    // Adds an empty screen named `name` (cut to 127 characters) at its sorted
    // place: its index, or -1 with a logged error for an empty name or one
    // already held.
    int32_t addScreen(const char* name);
    // Inserts `screen` (taking its actions) at its sorted place: its index,
    // or -1 (the screen left to the caller) for an empty name or one already
    // held.
    int32_t insertScreen(ActionScreen&& screen);

    // Frees every screen and its actions.
    void clear() { std::vector<ActionScreen>().swap(screens_); }
    void releaseData() override { clear(); }

    // The .as form: bytes written, or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Replaces the contents with the .as form. Bytes read, or negative: a
    // stream error, or -1 with a logged error for a hostile length or count,
    // a cut record or names out of order. On failure the data is empty.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Fills the data from a text source named `source` in messages. What it
    // cannot read is logged and dropped; all read before stays. Always 0.
    int32_t readText(DataStream& stream, const std::string& source);

private:
    std::vector<ActionScreen> screens_;
};

// Reads the .as form into new data: on success `out` holds it; on any
// negative result `out` is empty and the result is returned.
[[nodiscard]] int32_t loadSceneActionData(DataStream& stream, std::unique_ptr<KvSceneActionData>& out);

} // namespace kv
