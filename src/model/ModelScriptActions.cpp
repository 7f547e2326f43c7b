// The script class "Object"'s action items: their names, whether one can be
// pointed at now, and their five limits, by index or (the properties) of the
// first item. An index outside the items reads the settings' default and
// changes nothing.
#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "model/ModelCameraHost.h"
#include "model/ModelScriptMembers.h"
#include "model/data/KvModelDefault.h"

#include <string>
#include <vector>

namespace kv {

namespace {

using Limit = float ModelActionRanges::*;

// Each subscript of actionItems in this file passes this test first. With three items, indexes 0
// to 2 pass, while -1 and 3 fail; with no items nothing passes.
bool validIndex(const Model& model, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < model.actionItems.size();
}

// The limit is a pointer to a member of ModelActionRanges, so one function reads whichever of the
// five limits the caller names. With two items, index 1 reads that field of the second item, and
// index 2 or -1 reads the same field of the settings.
float limitOf(const Model& model, int32_t index, Limit limit)
{
    return validIndex(model, index) ? model.actionItems[static_cast<size_t>(index)].ranges.*limit
                                    : actionSettings().ranges.*limit;
}

// The value is stored as given, neither clamped nor compared with the item's other limits. Only
// the item's own copy changes, so the settings' default that limitOf falls back to stays as it
// was.
void setLimit(Model& model, int32_t index, Limit limit, float value)
{
    if (validIndex(model, index))
        model.actionItems[static_cast<size_t>(index)].ranges.*limit = value;
}

// Enabled and drawn on the current camera's screen with an outline now.
bool actionValid(const Model& model, int32_t index)
{
    const KvModelDefault* data = model.modelData();
    // Items and zones are separate lists paired by index, so the index must fit both: with three
    // items and two zones, index 2 answers false. The null test on the data has to come before its
    // zones are read.
    if (!validIndex(model, index) || !data || static_cast<size_t>(index) >= data->zones.size())
        return false;
    // This is a copy on purpose: the placing below changes only the copy, and the model, const
    // here, keeps its item as it was.
    ModelActionItemData item = model.actionItems[static_cast<size_t>(index)];
    if (!item.enabled())
        return false;
    // Whether the item can be pointed at depends on a view, so without a host or a current camera
    // the answer is false before any placing is done.
    const ModelCameraHost* camera = model.cameraHost();
    if (!camera || !camera->hasCamera())
        return false;
    // The item is placed from the zone of its own index before its screen shape is asked for,
    // since the shape has to be that of the item where the model stands now. The outline is only
    // scratch space; the answer is the returned bool.
    item.placeInWorld(data->zones[static_cast<size_t>(index)], model);
    std::vector<Vector3> outline;
    return item.screenShape(model, *camera, outline);
}

// One limit as scripts see it: a getter and a setter that take an item index, and a property that
// stands for the first item. The three share the one member pointer, so they cannot drift to
// different fields.
struct LimitMember {
    const char* getter;
    const char* setter;
    const char* property;
    Limit limit;
    const char* getterText;
    const char* setterText;
    const char* propertyText;
};

// Each row becomes three script members in addModelActionMembers, so a further limit needs only a
// row here. The names are what scripts call, and changing one breaks the scripts that use it.
const LimitMember LIMIT_MEMBERS[] = {
    {"get_action_distance", "set_action_distance", "action_distance", &ModelActionRanges::maxRange3D,
        "Action item index's farthest distance from the camera (0: the camera's own range); the settings' "
        "default outside the items.",
        "Sets action item index's farthest distance from the camera; nothing outside the items.",
        "The first action item's farthest distance from the camera; the settings' default, and writes "
        "ignored, without items."},
    {"get_action_min_distance", "set_action_min_distance", "action_min_distance", &ModelActionRanges::minRange3D,
        "Action item index's nearest distance from the camera; the settings' default outside the items.",
        "Sets action item index's nearest distance from the camera; nothing outside the items.",
        "The first action item's nearest distance from the camera; the settings' default, and writes "
        "ignored, without items."},
    {"get_action_distance2D", "set_action_distance2D", "action_distance2D", &ModelActionRanges::maxRange2D,
        "Action item index's farthest depth at which it is pointed at on the screen (0: no limit); the "
        "settings' default outside the items.",
        "Sets action item index's farthest depth on the screen; nothing outside the items.",
        "The first action item's farthest depth on the screen; the settings' default, and writes ignored, "
        "without items."},
    {"get_action_min_distance2D", "set_action_min_distance2D", "action_min_distance2D",
        &ModelActionRanges::minRange2D,
        "Action item index's nearest depth at which it is pointed at on the screen (0: no limit); the "
        "settings' default outside the items.",
        "Sets action item index's nearest depth on the screen; nothing outside the items.",
        "The first action item's nearest depth on the screen; the settings' default, and writes ignored, "
        "without items."},
    {"get_action_size2D", "set_action_size2D", "action_size2D", &ModelActionRanges::minSize2D,
        "The side in screen pixels of the square always added to action item index's outline; the settings' "
        "default outside the items.",
        "Sets the side of the square added to action item index's outline; nothing outside the items.",
        "The side of the square added to the first action item's outline; the settings' default, and writes "
        "ignored, without items."},
};

} // namespace

// Adds the members in two steps: the ones about names and validity one by one, then the limits
// from the table. The two forms of action_valid share one name and differ only in the index
// argument, the form without it asking about item 0.
void addModelActionMembers(bind::ClassBuilder<Model>& object)
{
    object
        .method("action_count", [](const Model& self) { return static_cast<int32_t>(self.actionItems.size()); },
            "The number of the model's action items.")
        .method("action_name",
            [](const Model& self, int32_t index) -> std::string {
                return validIndex(self, index) ? self.actionName(index) : "INVALID INDEX";
            },
            "The name of action item index (from 0); \"INVALID INDEX\" outside the items.")
        .method("action_index",
            [](const Model& self, const char* text) {
                const std::string name = boundedName(text);
                const int32_t index = self.actionItems.find(name);
                // A miss is only logged; the negative index still goes back to the script, which
                // can test for it.
                if (index < 0)
                    logger().scriptError(
                        "Can't find model [%s] actions with name [%s]", self.name().c_str(), name.c_str());
                return index;
            },
            "The index of the action item of that name; -1, logged, when the model has none.")
        .method("action_valid", [](const Model& self) { return actionValid(self, 0); },
            "Whether the first action item is enabled and can be pointed at on the screen now; false without "
            "items.")
        .method("action_valid", [](const Model& self, int32_t index) { return actionValid(self, index); },
            "Whether action item index is enabled and can be pointed at on the screen now; false outside the "
            "items.");
    for (const LimitMember& member : LIMIT_MEMBERS) {
        // The member pointer is copied to a local so that the lambdas capture it by value and do
        // not depend on the loop's row.
        const Limit limit = member.limit;
        object
            .method(member.getter, [limit](const Model& self, int32_t index) { return limitOf(self, index, limit); },
                member.getterText)
            .method(member.setter,
                [limit](Model& self, int32_t index, float value) { setLimit(self, index, limit, value); },
                member.setterText)
            .property(member.property, [limit](const Model& self) { return self.firstActionRanges().*limit; },
                [limit](Model& self, float value) {
                    // The whole set of ranges is read, one field is changed and the set is written
                    // back, so writing action_size2D leaves the first item's four other limits
                    // alone.
                    ModelActionRanges ranges = self.firstActionRanges();
                    ranges.*limit = value;
                    (void)self.setFirstActionRanges(ranges);
                },
                member.propertyText);
    }
}

} // namespace kv
