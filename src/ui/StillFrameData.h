// The items of the 2D layer: created, found and deleted by name, drawn in
// ascending order value through the primitive batch, with the unit quad the
// renderer's full-screen passes draw with. Scripts reach it as the global
// `stillframe`, and its root item, the whole virtual screen, as `window`.
#pragma once

#include "render/pass/batch/StillFrameDrawItem.h"
#include "render/device/mesh/KvMeshStreamFormats.h"
#include "ui/StillFrameScriptDataItem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class CurrentTime;
class RenderCore;
class StillFramePicture;
class StillFrameHost;

class StillFrameData {
public:
    // Draw records that share their textures and order, drawn as one list.
    struct DrawGroup {
        StillFrameDrawList records;
        int32_t lastOrder = 0;
    };

    // Items draw in passes from this order value up to, not including, the end.
    static constexpr int32_t FIRST_ORDER = -100;
    static constexpr int32_t END_ORDER = 100000000;
    static constexpr const char* AUTO_NAME = "$auto";

    explicit StillFrameData(RenderCore* render);
    ~StillFrameData();
    StillFrameData(const StillFrameData&) = delete;
    StillFrameData& operator=(const StillFrameData&) = delete;

    // A new item of that name (lower-cased, at most 127 characters), or of a
    // generated name for "$auto"; none (logged) when the name is empty or taken.
    StillFrameScriptDataItem* create(const char* name);
    // The listed item of that name in any case; none without a message when absent.
    // The generated "$auto0x%08X" names are found too.
    StillFrameScriptDataItem* find(const char* name);
    // find, with a message when absent.
    StillFrameScriptDataItem* get(const char* name);
    void deleteByName(const char* name);
    void del(StillFrameScriptDataItem* item);
    // Deletes every item.
    void clear();
    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    StillFrameScriptDataItem& root() { return *root_; }
    // The live item of a script handle; none when it was deleted.
    StillFrameScriptDataItem* byHandle(uint64_t handle) const;

    // Draws the visible items of a layer (1 the effect layer, 0 the
    // interface) in ascending order value, like quads batched together.
    bool render(int32_t layer);
    // Both layers gathered, the effect layer first, each into groups of its
    // own, and their records in draw order put in `picture`; false (nothing
    // gathered) when a visible item draws at once as it is gathered (a
    // particle effect) or shows a video or an animated texture.
    bool gatherFrame(StillFramePicture& picture);
    // Draws what gatherFrame gathered of one layer, as render draws it.
    void drawGathered(int32_t layer);
    // Whether every visible item's picture is in its records.
    bool picturesInRecords() const;
    // The unit quad (x, y from -0.5 to 0.5) with the pending state; false
    // without a device or quad buffer.
    [[nodiscard]] bool drawQuad();
    [[nodiscard]] bool allocateDevice();
    [[nodiscard]] bool restoreDevice();
    void releaseDevice();
    bool deviceReady() const { return deviceReady_; }

    // The game around the layer; none leaves the pointer to no item and
    // calls no handler.
    void setHost(StillFrameHost* host) { host_ = host; }
    StillFrameHost* host() const { return host_; }
    // The renderer the layer draws through: its fonts lay out item texts.
    RenderCore* renderCore() const { return render_; }

    // Once a frame: the pointer's item, then every item once, parents
    // before children; a parent loop is cut (logged).
    void update(const CurrentTime& time);
    // How many passes the last update ran.
    int32_t passesRun() const { return passesRun_; }
    // The item under the pointer that takes pointer events, of the highest
    // order, the later in the list among equal orders; none when none.
    StillFrameScriptDataItem* pick() const;
    void updateHover();
    StillFrameScriptDataItem* hovered() const { return hovered_; }
    // The mouse buttons: true when an item's handler was sent the press or
    // release.
    bool onKey(int32_t action, bool pressed);
    // Calls the item's handler of the event, or, while the item holds text
    // and has a parent, its parent's.
    void sendItemEvent(StillFrameScriptDataItem* item, int32_t event);
    // Children of the item lose their attachment.
    void detachChildren(const StillFrameScriptDataItem* parent);
    // The n-th item (from 1) attached to the parent; none (logged) when
    // there is no such child.
    StillFrameScriptDataItem* childObject(const StillFrameScriptDataItem* parent, int32_t n);
    // Scrolling: the item whose knob `knob` is (none when none); the box of
    // the owner's visible children, starting from the screen's far corner
    // and the origin (false without one); a deleted item out of every knob
    // slot.
    struct Bounds {
        float left = 1024.0f;
        float top = 768.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };
    StillFrameScriptDataItem* findByScroll(const StillFrameScriptDataItem* knob) const;
    bool childBounds(const StillFrameScriptDataItem& owner, Bounds& bounds) const;
    void forgetScrollController(const StillFrameScriptDataItem* item);
    // What was gathered so far handed to the batch, so that a particle
    // effect drawn now lies over it.
    void flushPendingDrawRecords();
    // Every item's particle effect removed, before the game that made them
    // goes.
    void releaseParticles();
    // The transforms screen-space effects draw with: scene units (100 to a
    // virtual-screen unit, y upwards) onto the screen, in the shader
    // core's camera matrices and the device's view and projection.
    void reloadScreenTransforms();
    // Adds a record to the first group it may join without changing what
    // is drawn over what.
    void addDrawRecord(const StillFrameDrawItem& record, int32_t order);

    // The order passes of render without the drawing: the groups it would
    // hand the batch. Records added later (a submit) join the same layer's.
    void collectDrawRecords(int32_t layer);
    // The groups of the layer gathered last.
    const std::vector<DrawGroup>& drawGroups() const { return groups_[collecting_]; }
    // The listed items in list order.
    StillFrameScriptDataItem* at(int32_t index) const { return items_[static_cast<size_t>(index)].get(); }

private:
    void flushDrawRecords();
    void removeAt(size_t index);
    // Visits the items listed when it starts, each that is still listed
    // when its turn comes once: a visit may delete items.
    void forEachItemOnce(const std::function<void(StillFrameScriptDataItem&)>& visit);
    std::string generatedName();
    void printCallSite();

    RenderCore* render_ = nullptr;
    bool deviceReady_ = false;
    KvMeshStream_KvMS_D quad_;
    std::vector<std::unique_ptr<StillFrameScriptDataItem>> items_;
    std::unique_ptr<StillFrameScriptDataItem> root_;
    // The groups of each layer, by index 0 (the interface) and 1 (the
    // effect layer): a frame gathers both before it draws either.
    std::array<std::vector<DrawGroup>, 2> groups_;
    size_t collecting_ = 0;
    StillFrameHost* host_ = nullptr;
    StillFrameScriptDataItem* hovered_ = nullptr;
    int32_t passesRun_ = 0;
    // Counts removals from the list, so that a walk knows whether its
    // indices still hold.
    uint64_t removals_ = 0;
    uint32_t nextGenerated_ = 0;
};

} // namespace kv
