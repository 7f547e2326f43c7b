// The attachment methods of "Image": what an item follows.
#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScript.h"

namespace kv {

// The core is captured by reference and asked for its layer on each call, so the methods follow
// whatever layer data it has at that time.
void addImageAttachMethods(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core)
{
    using Attached = StillFrameScriptDataItem;
    image
        .method("attachImage", [](Attached& item, Attached* parent) { return item.attachImage(parent); },
            "Attaches it to another item where it stands now, so that it keeps its offset as that item moves; "
            "false for nil.")
        .method("attachSF",
            [&core](Attached& item, const char* name) {
                // No layer, a nil or empty name and an unknown name all end as a null parent, so
                // they share one way of failing.
                Attached* parent = core.data() && name && *name ? core.data()->find(name) : nullptr;
                if (!parent) {
                    // A failed lookup also ends the attachment the item had before, so it does not
                    // go on following its former parent.
                    item.clearAttachment();
                    return logger().error("Can't attach SF [%s] to [%s]", item.name().c_str(), name ? name : "");
                }
                return item.attachImage(parent);
            },
            "As attachImage, with the item found by name; false, logged, when there is none.")
        .method("attach",
            [&core](Attached& item, bool on) {
                // Done before anything else: for false this is the whole work, and for true the
                // new attachment replaces the old one, whatever it was.
                item.clearAttachment();
                StillFrameData* layer = core.data();
                if (!layer)
                    return true;
                // A scroll knob is dragged whatever the argument says.
                if (Attached* owner = layer->findByScroll(&item)) {
                    // The drag belongs to the item that owns the knob, because its scroll state
                    // has to move along with the knob.
                    owner->scroll.beginDrag(*layer, *owner, item);
                    return true;
                }
                StillFrameHost* host = layer->host();
                // Without a host there is no pointer to ask, so the offset is taken from 0, 0.
                if (on)
                    item.attachPointer(host ? host->cursorX() : 0.0f, host ? host->cursorY() : 0.0f);
                return true;
            },
            "true: it follows the pointer, keeping its present offset from it; false: it is detached. A scroll knob "
            "is dragged either way, the pointer held to the knob's travel. True.")
        .method("attachModel",
            [&core](Attached& item, const char* model) {
                // The null action means that the model itself is followed; the overload below
                // passes a name there.
                return item.attachModel(core.data() ? core.data()->host() : nullptr, model, nullptr);
            },
            "Its top-left corner follows the screen point of a model of the current scene (then ax, ay offset it); "
            "false, logged, when the scene has no such model.")
        .method("attachModel",
            [&core](Attached& item, const char* model, const char* action) {
                return item.attachModel(core.data() ? core.data()->host() : nullptr, model, action);
            },
            "The same, following one of the model's action items by name; false, logged, when the model has "
            "no such item.");
}

} // namespace kv
