#include "character/PhysicsModel.h"

#include "core/debug/StandInTrace.h"

namespace kv {

bool PhysicsModel::setVisible(const char* element, bool visible)
{
    traceStandIn(visible ? "physics model: show" : "physics model: hide");
    bool found = false;
    for (Element& each : elements_) {
        if (!element || each.name == element) {
            each.visible = visible;
            found = true;
        }
    }
    return found || !element;
}

bool PhysicsModel::visible(const std::string& element) const
{
    for (const Element& each : elements_)
        if (each.name == element)
            return each.visible;
    return false;
}

} // namespace kv
