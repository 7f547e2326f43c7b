// A model's action items: one per action spot of its model data, in the
// data's order (saves and action links name an item by its position). Each
// frame the enabled ones are tested against the current camera; in the
// cursor-driven camera modes the pointer picks them on the screen, in the
// others the camera's distance does.
#pragma once

#include "model/ModelActionItemData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class Model;
class ModelCameraHost;

class ModelActionItems {
public:
    // One saved item: flags and the five limits.
    static constexpr int32_t SAVED_ITEM_BYTES = 4 + 5 * 4;

    explicit ModelActionItems(Model& owner) : owner_(&owner) {}
    ModelActionItems(const ModelActionItems&) = delete;
    ModelActionItems& operator=(const ModelActionItems&) = delete;

    // The per-frame test. True with no items or no model data; false,
    // nothing changed, without a current camera (a null host).
    bool update(ModelCameraHost* camera);

    // The save block: a uint32 count, then each item's flags and limits.
    // Bytes moved or the first negative stream result. Reading refuses a
    // count below 0 or beyond the bytes left (-1) before allocating; the
    // items change only when the whole block was read, and a count other
    // than the data's makes the next allocation rebuild them.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    ModelActionItemData& operator[](size_t i) { return items[i]; }
    const ModelActionItemData& operator[](size_t i) const { return items[i]; }
    // The index of the item of that name, -1 for none.
    int32_t find(const std::string& name) const;
    // Sets or clears the enabled bit of the item of that name, or of every
    // item when none has it.
    void setEnabled(const std::string& name, bool on);

    std::vector<ModelActionItemData> items;

private:
    Model* owner_;
    std::vector<Vector3> outline_;
};

} // namespace kv
