/*
 * Tracks which models cast and receive shadows in a scene, ages the per-light items of each
 * caster, and decides which casters get atlas slots. A step first matches every caster's items to
 * its current lights, then takes back all slots and deals them out again by priority, so a slot is
 * held for one step only. Casters and their items stay sorted by link index because their lookups
 * are binary searches; receivers have no order and are searched linearly. Saving and loading walk
 * the same fields in the same order, so a change to one needs the same change in the other.
 */
#include "render/pass/shadow/SceneShadows.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"

#include <algorithm>

namespace kv {

namespace {

uint32_t indexOf(GameObjectLink link)
{
    return link & LINK_INDEX_MASK;
}

// The first entry whose link's index is not below that of `link`.
template <typename Entries, typename T>
auto lowerByIndex(Entries& entries, GameObjectLink link, GameObjectLink T::*field)
{
    // The entries must already ascend by index. The bits above the index are ignored, so two links
    // that differ only there land on the same place, and callers still have to compare the index
    // found.
    return std::lower_bound(entries.begin(), entries.end(), indexOf(link),
        [field](const T& entry, uint32_t index) { return indexOf(entry.*field) < index; });
}

// A caster record's smallest size: its link and item count.
constexpr int32_t CASTER_RECORD_SIZE = 8;
constexpr int32_t RECEIVER_RECORD_SIZE = 4;

} // namespace

const char* SceneShadows::nameOf(GameObjectLink link)
{
    const ShadowModel* model = world_.shadowModel(link);
    return model ? model->shadowName().c_str() : "null";
}

bool SceneShadows::addCaster(GameObjectLink link)
{
    const auto at = lowerByIndex(casters_, link, &Caster::link);
    if (at != casters_.end() && indexOf(at->link) == indexOf(link)) {
        logger().systemError("Shadow: Can't add shadow caster object [%s] to scene [%s]: Already registered",
            nameOf(link), world_.sceneName().c_str());
        return true;
    }
    // Inserting at the place just searched for keeps the order the next search depends on.
    casters_.insert(at, Caster {link, {}});
    return true;
}

bool SceneShadows::removeCaster(GameObjectLink link)
{
    const auto at = lowerByIndex(casters_, link, &Caster::link);
    if (at == casters_.end() || indexOf(at->link) != indexOf(link))
        return false;
    casters_.erase(at);
    return true;
}

bool SceneShadows::addReceiver(GameObjectLink link)
{
    // Whole links are compared here, unlike casters, which match by index alone.
    if (std::find(receivers_.begin(), receivers_.end(), link) != receivers_.end()) {
        logger().systemError("Shadow: Can't add shadow receiver object [%s] to scene [%s]: Already registered",
            nameOf(link), world_.sceneName().c_str());
        return true;
    }
    receivers_.push_back(link);
    return true;
}

bool SceneShadows::removeReceiver(GameObjectLink link)
{
    const auto at = std::find(receivers_.begin(), receivers_.end(), link);
    if (at == receivers_.end())
        return logger().error("Can't delete shadow receive [%08X]", link.word());
    *at = receivers_.back();
    // The last receiver has filled the gap, so removal shifts nothing but changes the order.
    receivers_.pop_back();
    return true;
}

const SceneShadows::Caster* SceneShadows::findCaster(GameObjectLink link) const
{
    const auto at = lowerByIndex(casters_, link, &Caster::link);
    return at != casters_.end() && indexOf(at->link) == indexOf(link) ? &*at : nullptr;
}

bool SceneShadows::casterLit(const ShadowModel* model) const
{
    if (!model)
        return false;
    bool lit = (model->shadowFlags() & ShadowModel::FLAG_LIT) != 0 && model->isActive();
    if ((model->shadowFlags() & ShadowModel::FLAG_MAIN_CHARACTER) != 0 && !world_.playerCameraOverride()) {
        // The player's own camera would look through its shadow; the
        // third-person camera always shows it.
        const int32_t mode = world_.gameCameraMode();
        // Only the main character without a camera override gets here. The first mode hides its
        // shadow whatever the flags say, the second shows it even if the test above said no, and
        // other modes keep that answer.
        if (mode == ShadowWorld::CAMERA_MODE_GAME)
            lit = false;
        else if (mode == ShadowWorld::CAMERA_MODE_GTA)
            lit = true;
    }
    return lit;
}

void SceneShadows::updateCasterItems(Caster& caster, double dt)
{
    // Every item is presumed to have lost its light; the loop over the lights takes the mark back
    // from those still reached. The marks must be settled before the fades advance.
    for (ShadowItem& item : caster.items)
        item.flags |= ShadowItem::FLAG_STALE;
    const ShadowModel* model = world_.shadowModel(caster.link);
    if (!casterLit(model)) {
        // An unlit caster loses its items at once, without a fade out.
        caster.items.clear();
        return;
    }
    std::vector<GameObjectLink> lights;
    model->collectElementLinks(lights);
    for (const GameObjectLink light : lights) {
        // A light listed twice finds the item its first mention inserted, so there is one item per
        // light index.
        const auto at = lowerByIndex(caster.items, light, &ShadowItem::lightLink);
        if (at != caster.items.end() && indexOf(at->lightLink) == indexOf(light)) {
            at->flags &= ~ShadowItem::FLAG_STALE;
            continue;
        }
        ShadowItem item;
        item.casterLink = caster.link;
        item.lightLink = light;
        caster.items.insert(at, item);
    }
    for (ShadowItem& item : caster.items)
        item.updateFade(dt);
    std::erase_if(caster.items, [](const ShadowItem& item) { return item.stale(); });
}

std::vector<size_t> SceneShadows::slotOrder()
{
    std::vector<std::pair<float, size_t>> order;
    Vector3 camera;
    if (!world_.cameraPosition(camera))
        return {};
    // Both bounds must be positive, or size plays no part in the order.
    const bool bounded = settings_.shadow_min_item_size1 > 0.0f && settings_.shadow_min_item_size2 > 0.0f;
    for (size_t i = 0; i < casters_.size(); ++i) {
        const Caster& caster = casters_[i];
        if (std::none_of(caster.items.begin(), caster.items.end(), [](const ShadowItem& item) {
                return item.shown();
            }))
            continue;
        const ShadowModel* model = world_.shadowModel(caster.link);
        if (!model || !model->isActive() || (model->shadowFlags() & ShadowModel::FLAG_IN_VIEW) == 0)
            continue;
        PoseMatrix pose;
        model->shadowWorldPose(pose);
        float priority = length(pose.origin - camera);
        Vector3 low;
        Vector3 high;
        if (bounded && model->visibleBounds(PoseMatrix::identity(), low, high)) {
            // This is the squared diagonal, so the bounds are in squared units too. The penalties
            // add up: a caster 20 units away and below both bounds gets 20 + 1000 + 10000 = 11020
            // and comes after a large one at 5000.
            const float size = lengthSquared(high - low);
            if (size < settings_.shadow_min_item_size1)
                priority += SMALL_PENALTY;
            if (size < settings_.shadow_min_item_size2)
                priority += TINY_PENALTY;
        }
        // A new entry goes before those of equal priority.
        const auto at = std::lower_bound(order.begin(), order.end(), priority,
            [](const std::pair<float, size_t>& entry, float key) { return entry.first < key; });
        order.insert(at, {priority, i});
    }
    // These are positions in casters_, good only until a caster is added or removed.
    std::vector<size_t> indices;
    indices.reserve(order.size());
    for (const auto& entry : order)
        indices.push_back(entry.second);
    return indices;
}

void SceneShadows::update(const CurrentTime& time)
{
    // Without the target the fades stand still as well.
    if (!world_.shadowTargetReady())
        return;
    for (Caster& caster : casters_)
        if (caster.link != 0)
            updateCasterItems(caster, time.game.delta);
    atlas_.freeAll();
    for (const size_t index : slotOrder()) {
        // A caster's items are all served before the next caster's. With four slots left and
        // casters of three and two items, the second caster gets one slot.
        for (ShadowItem& item : casters_[index].items) {
            const ShadowAtlasSlot* slot = atlas_.allocate();
            if (!slot)
                return; // the rest have no shadow this step
            item.takeSlot(*slot);
        }
    }
}

void SceneShadows::prepareAtlas(int32_t width, int32_t height)
{
    if (!atlas_.needsBuild(width, height))
        return;
    atlas_.resize(width, height);
    atlas_.build(settings_.shadow_texture_min_item);
}

void SceneShadows::clear()
{
    atlas_.freeAll();
    casters_.clear();
    receivers_.clear();
}

// One caster with two items and no receivers takes 4 + 8 + 2 * 64 + 4 = 144 bytes.
int32_t SceneShadows::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(static_cast<int32_t>(casters_.size()));
    for (const Caster& caster : casters_) {
        fields(caster.link)(static_cast<int32_t>(caster.items.size()));
        for (const ShadowItem& item : caster.items)
            fields(item);
    }
    fields(static_cast<int32_t>(receivers_.size()));
    for (const GameObjectLink receiver : receivers_)
        fields(receiver);
    return fields.result();
}

int32_t SceneShadows::read(DataStream& in)
{
    clear();
    FieldReader fields(in, "SceneShadows");
    int32_t casterCount = 0;
    // The record size lets the count be checked against what is left in the stream: 100 casters
    // need at least 800 bytes.
    if (fields.count(casterCount, CASTER_RECORD_SIZE).failed())
        return fields.result();
    casters_.reserve(static_cast<size_t>(casterCount));
    for (int32_t i = 0; i < casterCount; ++i) {
        Caster caster;
        int32_t itemCount = 0;
        if (fields(caster.link).count(itemCount, ShadowItem::RECORD_SIZE).failed())
            return fields.result();
        caster.items.resize(static_cast<size_t>(itemCount));
        for (ShadowItem& item : caster.items) {
            if (fields(item).failed())
                return fields.result();
            // The saved fade plays again, quickly.
            item.fadeElapsed = 0.0;
            item.fadeTime = LOADED_FADE_SECONDS;
        }
        // Records keep the stream's order and are not sorted again, so later searches rely on
        // write having stored them by ascending index. If a later record fails, the casters added
        // so far stay.
        casters_.push_back(std::move(caster));
    }
    int32_t receiverCount = 0;
    if (fields.count(receiverCount, RECEIVER_RECORD_SIZE).failed())
        return fields.result();
    receivers_.resize(static_cast<size_t>(receiverCount));
    for (GameObjectLink& receiver : receivers_)
        if (fields(receiver).failed())
            return fields.result();
    return fields.result();
}

} // namespace kv
