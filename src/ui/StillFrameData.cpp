/*
 * Owns the 2D items and turns them into draw records. Items live in one list and are found by
 * lower-cased name or by handle; a root item is held apart from it. For each of two layers,
 * collectDrawRecords asks the visible items pass by pass, addDrawRecord puts records into groups
 * that share textures, and flushDrawRecords hands the groups to the batch; collecting_ tells which
 * layer's groups are in use. render collects and flushes in one go, while gatherFrame only
 * collects and drawGathered flushes later. The quad's buffer and the items' textures follow the
 * device.
 */
#include "ui/StillFrameData.h"

#include "core/log/Logger.h"
#include "render/frame/RenderCore.h"
#include "render/frame/StillFramePicture.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameSettings.h"

#include <cstdio>

#include <algorithm>

namespace kv {
namespace {

constexpr size_t NAME_LIMIT = StillFrameScriptDataItem::NAME_LIMIT;
constexpr int32_t STILLFRAME_CAMERA_MODE = 6;

// Names are cut to NAME_LIMIT and only A to Z are lowered. create and find both go through here,
// so two long names that differ only after the limit count as the same name.
std::string loweredName(const char* name)
{
    std::string lowered(name);
    lowered.resize(std::min(lowered.size(), NAME_LIMIT));
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lowered;
}

// Null and empty names are refused alike, with the same message.
bool checkName(const char* name)
{
    if (name && *name)
        return true;
    logger().scriptError("stillframe: SF name is %s", name ? "EMPTY STRING" : "NULL PTR");
    return false;
}

// Layer 1 takes the items with the effect bit; any other layer number takes the rest, in step with
// layerIndex.
bool inLayer(const StillFrameScriptDataItem& item, int32_t layer)
{
    const bool effectLayer = (item.image.flags & StillFrameImageSource::EFFECT_LAYER) != 0;
    return effectLayer == (layer == 1);
}

size_t layerIndex(int32_t layer)
{
    return layer == 1 ? 1 : 0;
}

// Image bits whose pictures change without the item changing: a video's
// frames and an animated texture's.
constexpr uint32_t SELF_CHANGING_IMAGE = StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED;

// The unit square centred on the origin: position and texture coordinate.
constexpr float QUAD[6][5] = {
    {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f},
    {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f},
    {0.5f, -0.5f, 0.0f, 1.0f, 0.0f},
    {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f},
    {0.5f, -0.5f, 0.0f, 1.0f, 0.0f},
    {0.5f, 0.5f, 0.0f, 1.0f, 1.0f},
};

} // namespace

// Works without a render core too: the root then gets no texture manager, and the drawing and
// device calls return early.
StillFrameData::StillFrameData(RenderCore* render)
    : render_(render)
    , root_(std::make_unique<StillFrameScriptDataItem>("camera", 0, render ? &render->textures() : nullptr))
{
    root_->setRectangle(0.0f, 0.0f, 1024.0f, 768.0f);
    // The six vertices are filled once here; allocateDevice makes the GPU buffer for them later.
    if (quad_.resize(6)) {
        for (int32_t i = 0; i < 6; ++i) {
            Vertex_KvMS_D& vertex = quad_[i];
            vertex.position = {QUAD[i][0], QUAD[i][1], QUAD[i][2]};
            vertex.texCoord0 = {QUAD[i][3], QUAD[i][4]};
        }
    }
}

StillFrameData::~StillFrameData()
{
    clear();
    (void)quad_.releaseBuffer();
}

// Returns null for a null, empty or used name. The list keeps ownership of the new item, so the
// pointer is good only until the item is deleted or the layer cleared.
StillFrameScriptDataItem* StillFrameData::create(const char* name)
{
    const bool automatic = name && std::string_view(name) == AUTO_NAME;
    if (!automatic && !checkName(name))
        return nullptr;
    std::string itemName;
    if (automatic) {
        itemName = generatedName();
    } else {
        itemName = loweredName(name);
        // find searches the list alone, so the root's name does not count as used.
        if (find(itemName.c_str())) {
            printCallSite();
            logger().scriptError(" stillframe:create(%s)  -> This name already used", itemName.c_str());
            return nullptr;
        }
    }
    TextureManager* textures = render_ ? &render_->textures() : nullptr;
    items_.push_back(std::make_unique<StillFrameScriptDataItem>(itemName, 0, textures));
    return items_.back().get();
}

std::string StillFrameData::generatedName()
{
    // A decimal count written in hexadecimal digits: no letter in it, so a
    // lookup, which lower-cases, finds it. Skips names still in use after
    // the count wraps.
    constexpr uint32_t COUNT_LIMIT = 100000000;
    for (;;) {
        const uint32_t count = nextGenerated_;
        // After 99999999 the count starts again at 0, which keeps it within the eight digits
        // printed below.
        nextGenerated_ = (nextGenerated_ + 1) % COUNT_LIMIT;
        char text[32];
        // Count 12 gives $auto0x00000012.
        std::snprintf(text, sizeof text, "$auto0x%08u", static_cast<unsigned>(count));
        bool taken = false;
        for (const auto& item : items_)
            taken = taken || item->name() == text;
        if (!taken)
            return text;
    }
}

void StillFrameData::printCallSite()
{
    if (host_)
        host_->printCallSite();
}

// Finding nothing is no error here and logs nothing; get is the variant that reports it. The root
// is not found by name.
StillFrameScriptDataItem* StillFrameData::find(const char* name)
{
    if (!checkName(name))
        return nullptr;
    const std::string lowered = loweredName(name);
    for (const auto& item : items_)
        if (item->name() == lowered)
            return item.get();
    return nullptr;
}

StillFrameScriptDataItem* StillFrameData::get(const char* name)
{
    if (!checkName(name))
        return nullptr;
    StillFrameScriptDataItem* item = find(name);
    if (!item)
        logger().scriptError(" stillframe:get(%s) -> Can't find stillframe", loweredName(name).c_str());
    return item;
}

// The root answers to its handle as well, although it is not in the list.
StillFrameScriptDataItem* StillFrameData::byHandle(uint64_t handle) const
{
    if (root_ && root_->handle() == handle)
        return root_.get();
    for (const auto& item : items_)
        if (item->handle() == handle)
            return item.get();
    return nullptr;
}

// Clears what refers to the item (the hover, its children's links, scroll controllers) before it
// is destroyed, since those would otherwise be left pointing at freed memory.
void StillFrameData::removeAt(size_t index)
{
    StillFrameScriptDataItem* item = items_[index].get();
    if (hovered_ == item)
        hovered_ = nullptr;
    detachChildren(item);
    forgetScrollController(item);
    // The last item takes the freed place, as the list has always done.
    std::unique_ptr<StillFrameScriptDataItem> gone = std::move(items_[index]);
    // Removing B from A, B, C, D leaves A, D, C, so indexes held across a removal may name another
    // item. For the last place this moves an already emptied pointer onto itself, and pop_back
    // drops it.
    items_[index] = std::move(items_.back());
    items_.pop_back();
    // Tells a running forEachItemOnce that its indexes no longer hold.
    ++removals_;
    // The item dies last, when the list is whole again and no longer holds it.
    gone.reset();
}

void StillFrameData::detachChildren(const StillFrameScriptDataItem* parent)
{
    for (const auto& item : items_)
        if (item->link.parent == parent)
            item->clearAttachment();
}

// n counts from 1 in list order, which a removal can change. With three children, 2 gives the
// second one met; 0, a negative number or 4 gives null and a script error.
StillFrameScriptDataItem* StillFrameData::childObject(const StillFrameScriptDataItem* parent, int32_t n)
{
    if (!parent) {
        printCallSite();
        logger().scriptError("getChildObject(): Requested NULL ptr");
        return nullptr;
    }
    int32_t seen = 0;
    for (const auto& item : items_)
        if (item->link.parent == parent && ++seen == n && n >= 1)
            return item.get();
    printCallSite();
    logger().scriptError("[%s]:getChildObject(): Invalid index", parent->name().c_str());
    return nullptr;
}

// Visits the items present at the start, even if visit creates or deletes some. Handles are noted
// first because a removal moves the last item into the gap: after B goes from A, B, C, index 2 is
// past the end, but C's handle still finds it. Items deleted before their turn are skipped.
void StillFrameData::forEachItemOnce(const std::function<void(StillFrameScriptDataItem&)>& visit)
{
    std::vector<uint64_t> handles;
    handles.reserve(items_.size());
    for (const auto& item : items_)
        handles.push_back(item->handle());
    const uint64_t removalsAtStart = removals_;
    for (size_t i = 0; i < handles.size(); ++i) {
        // While nothing was removed, the list still holds the walk's items
        // at their places (new ones only come after them).
        StillFrameScriptDataItem* item
            = removals_ == removalsAtStart ? items_[i].get() : byHandle(handles[i]);
        if (item)
            visit(*item);
    }
}

void StillFrameData::deleteByName(const char* name)
{
    if (!checkName(name))
        return;
    const std::string lowered = loweredName(name);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->name() != lowered)
            continue;
        // An item running one of its own handlers is kept, because destroying it would pull the
        // object from under that handler.
        if (items_[i]->handlerDepth() > 0) {
            logger().scriptError("**DELETING IGNORED** Image cannot delete self [%s] inside event handler. Delete "
                                 "method must be in 'release' method.",
                lowered.c_str());
            return;
        }
        removeAt(i);
        return;
    }
    printCallSite();
    logger().scriptError("stillframe:del(%s)  -> Object with requested name not found", lowered.c_str());
}

// The search compares addresses, but the messages read the item's name, so the pointer must still
// be to a live item. The root is never found here and so cannot be deleted this way.
void StillFrameData::del(StillFrameScriptDataItem* item)
{
    if (!item) {
        printCallSite();
        logger().scriptError("stillframe:del(obj_image)  -> argument must be not NULL");
        return;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() != item)
            continue;
        if (item->handlerDepth() > 0) {
            logger().scriptError("**DELETING IGNORED** Image [%s] cannot delete self inside event handler. Delete "
                                 "method must be in 'release' method.",
                item->name().c_str());
            return;
        }
        removeAt(i);
        return;
    }
    printCallSite();
    logger().scriptError("[%s]:stillframe:del(obj_image)  -> Object not found", item->name().c_str());
}

// Every item is released while all of them still exist, and only then are they destroyed, from the
// back. The count behind generated names is not reset.
void StillFrameData::clear()
{
    hovered_ = nullptr;
    // The root stays, but the knobs its scroll slots name go with the items.
    if (root_)
        root_->scroll.reset();
    for (const auto& item : items_)
        item->release();
    // Items go one by one, so that a handler's caller finds them gone.
    while (!items_.empty()) {
        std::unique_ptr<StillFrameScriptDataItem> gone = std::move(items_.back());
        items_.pop_back();
        ++removals_;
    }
    // Here the groups themselves go, whereas collectDrawRecords only empties them to reuse their
    // storage.
    for (std::vector<DrawGroup>& groups : groups_)
        groups.clear();
}

// Having no items or no render core counts as success, with nothing drawn.
bool StillFrameData::render(int32_t layer)
{
    if (items_.empty() || !render_)
        return true;
    collectDrawRecords(layer);
    flushDrawRecords();
    // The batch chose its blending draw by draw; the next pass must set its
    // own mode again rather than trust the one the batch left cached.
    render_->shaders().stateBlock().setBlend(BLEND_MODE_KEEP);
    return true;
}

// True when no visible item has a particle system or a video or animated picture in its image or
// mask. Hidden items do not matter.
bool StillFrameData::picturesInRecords() const
{
    for (const auto& item : items_) {
        if (!item->visible())
            continue;
        if (item->particles.system || ((item->image.flags | item->mask.flags) & SELF_CHANGING_IMAGE) != 0)
            return false;
    }
    return true;
}

// Collects both layers without drawing them and copies the records into picture; the groups stay
// filled for drawGathered. On false the picture is left cleared and not marked as taken.
bool StillFrameData::gatherFrame(StillFramePicture& picture)
{
    picture.clear();
    if (!render_ || !picturesInRecords())
        return false;
    for (const int32_t layer : {1, 0}) {
        // render draws nothing, and gathers nothing, without items.
        if (items_.empty()) {
            // Empties groups left from an earlier frame, which would otherwise still hold that
            // frame's records.
            groups_[layerIndex(layer)].clear();
            continue;
        }
        collectDrawRecords(layer);
        for (const DrawGroup& group : groups_[layerIndex(layer)])
            for (const StillFrameDrawItem& record : group.records)
                picture.add(layer, record);
    }
    picture.markTaken();
    return true;
}

// Draws what the last collection for this layer left in its groups, so gatherFrame must have
// succeeded first in the same frame.
void StillFrameData::drawGathered(int32_t layer)
{
    if (items_.empty() || !render_)
        return;
    // flushDrawRecords reads the groups chosen by collecting_, which gatherFrame leaves on the
    // last layer it collected.
    collecting_ = layerIndex(layer);
    flushDrawRecords();
    render_->shaders().stateBlock().setBlend(BLEND_MODE_KEEP);
}

void StillFrameData::collectDrawRecords(int32_t layer)
{
    StillFrameDrawContext context;
    // The post effects are pixel programs: a device without details draws plain items.
    context.effects = !render_->video().device().isLowDetail() && !(host_ && host_->lowDetail());
    // The effect layer stays away only in the still-frame camera mode.
    context.effectLayerSuppressed = host_ && host_->cameraMode() == STILLFRAME_CAMERA_MODE;
    // Without a host, blur is on and the time is 0.
    context.blur = !host_ || host_->blurEnabled();
    context.now = host_ ? host_->currentTime().game.time : 0.0;
    context.blurMultiplier = stillFrameSettings().blurOffsetPowerMultiplier;
    // Groups keep their storage from frame to frame.
    collecting_ = layerIndex(layer);
    for (DrawGroup& group : groups_[collecting_])
        group.records.clear();
    // Passes run from low to high order, so higher orders are added later. An item that returns
    // true has put the next order it wants into value; if two items answer 4 and 9, the next pass
    // is 4 and the orders between are skipped. Without an answer, next stays END_ORDER and the
    // loop ends. An answer must be above the current pass, or the loop would not move forward.
    int32_t pass = FIRST_ORDER;
    while (pass >= FIRST_ORDER && pass < END_ORDER) {
        int32_t next = END_ORDER;
        for (const auto& item : items_) {
            if (!item->visible() || !inLayer(*item, layer))
                continue;
            // Each item gets its own copy of the pass number, since render may overwrite it.
            int32_t value = pass;
            if (item->render(*this, value, context))
                next = std::min(next, value);
        }
        pass = next;
    }
}

void StillFrameData::addDrawRecord(const StillFrameDrawItem& record, int32_t order)
{
    // Records that share their textures join one group, as long as nothing
    // of another order comes between them.
    std::vector<DrawGroup>& groups = groups_[collecting_];
    for (size_t i = 0; i < groups.size(); ++i) {
        DrawGroup& group = groups[i];
        const bool last = i + 1 == groups.size();
        // Comparing with the group's last record is enough, as each record that joined was
        // compared with the one before it.
        const bool compatible
            = !group.records.empty() && DXPrimitiveBatch::compareItems(group.records.back().key, record.key);
        // Say groups A and B both ended at order 1. Another A record of order 1 joins the first
        // group, but one of order 2 does not: it would then be drawn before B, so it starts a
        // group after it. An emptied group takes whatever comes first.
        if (group.records.empty() || (compatible && (group.lastOrder == order || last))) {
            group.records.push_back(record);
            group.lastOrder = order;
            return;
        }
    }
    groups.push_back({{record}, order});
}

// Groups go out in list order, which keeps the order addDrawRecord arranged. Those left empty from
// a fuller frame are skipped.
void StillFrameData::flushDrawRecords()
{
    DXPrimitiveBatch& batch = render_->batch();
    for (DrawGroup& group : groups_[collecting_])
        if (!group.records.empty())
            batch.addStillFrameItems(group.records);
}

// Needs a successful allocateDevice, and answers false until then. The vertex buffer is selected
// before the state is committed, and the draw comes last.
bool StillFrameData::drawQuad()
{
    if (!render_ || !deviceReady_)
        return false;
    platform::GfxDevice* device = render_->stateCache().device();
    if (!device || !quad_.vertexBuffer().select(render_->stateCache()))
        return false;
    render_->commitForDraw(true);
    // Two triangles use up the six vertices set in the constructor.
    return platform::gfxSucceeded(device->drawPrimitive(platform::GFX_PRIMITIVE_TRIANGLELIST, 0, 2));
}

// A repeated call returns true without a second buffer. deviceReady_ is set only at the end, so a
// failed call can be tried again.
bool StillFrameData::allocateDevice()
{
    if (deviceReady_)
        return true;
    if (!render_)
        return false;
    const BufferDevice device = bufferDeviceOf(render_->video().device());
    if (!device.device)
        return false;
    if (!KvMeshStream::allocateGPU(quad_, device, 0)) {
        logger().error("Cannot create stillframe vertex buffer");
        return false;
    }
    deviceReady_ = true;
    return true;
}

bool StillFrameData::restoreDevice()
{
    bool restored = true;
    // restoreTextures stands before the && so that it runs for each item; the other way round, one
    // failure would skip all the items after it.
    for (const auto& item : items_)
        restored = item->restoreTextures() && restored;
    return restored;
}

void StillFrameData::releaseDevice()
{
    for (const auto& item : items_)
        item->releaseTextures();
    (void)quad_.releaseBuffer(); // none when the device never had one
    // Stops drawQuad and lets the next allocateDevice create the buffer again.
    deviceReady_ = false;
}

} // namespace kv
