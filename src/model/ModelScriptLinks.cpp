/*
 * Puts the link and controller members on the script class, each a thin lambda that turns the
 * script's text arguments into what the Model method takes and hands its answer straight back; no
 * state is kept here.
 */
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "model/ModelScriptMembers.h"

namespace kv {

// The host is accepted but not used, so these members work the same with a null one.
void addModelLinkMembers(bind::ClassBuilder<Model>& object, ModelScriptHost* host)
{
    (void)host;
    // A null controller type is turned into an empty text, which add_control refuses, rather than
    // being passed on as a null pointer.
    object
        .method("link_object",
            [](Model& self, const char* target, const char* bone) {
                return self.link_object(boundedName(target), boundedName(bone));
            },
            "Makes the model follow the current scene's model of that name, hanging from its bone of that name "
            "(an empty name: the model's own root bone). False, logged, when there is no such model or bone; "
            "the previous link then stays.")
        .method("unlink", [](Model& self) { return self.unlink(); },
            "Stops following the linked model; the model keeps its own placement. Always true.")
        .method("add_control", [](Model& self, const char* type) { return self.add_control(type ? type : ""); },
            "Gives the model a controller of that type: \"character\", \"boat\" or \"position\" (in any case); "
            "\"none\" removes the controller. False, logged, for an empty or unknown type.")
        .method("control", [](const Model& self) { return self.controllerSlot(); },
            "The model's controller (a Controller), nil when it has none.");
}

} // namespace kv
