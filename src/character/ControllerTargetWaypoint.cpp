// The waypoint target: its text form, its evaluation and its record.
#include "character/ControllerHost.h"
#include "character/ControllerRecord.h"
#include "character/ControllerTargetKinds.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/anim/AnimControlState.h"

#include <cctype>

namespace kv {

namespace {

// Action names and the names in a list are kept in 128-byte fields.
constexpr size_t WAYPOINT_NAME_LIMIT = 127;
// The "==" of an action is looked for in the text's first characters only.
constexpr size_t WAYPOINT_ACTION_SEARCH = 510;

// The size test keeps a lone "{" or "}" out and makes the size() - 2 in evaluate valid. "{}"
// passes, with nothing inside.
bool waypointBraced(const std::string& text)
{
    return text.size() >= 2 && text.front() == '{' && text.back() == '}';
}

bool waypointSeparator(char c)
{
    return c == ',' || c == ';' || c == '\n';
}

float squaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

WaypointTarget::WaypointTarget(const std::string& given, ControllerHost* host)
    : ControllerTarget(host), text(given.substr(0, TEXT_LIMIT)), sourceText(text), pending(true)
{
    if (!waypointBraced(text))
        return;
    // For "{door==Open}" equals is 5, the name runs from 7 to before 11 and becomes "open" once
    // lowered, and the text is cut to "{door}". Without "==" the action stays 0.
    const size_t equals = text.substr(0, WAYPOINT_ACTION_SEARCH).find("==");
    if (equals == std::string::npos || equals == 0)
        return;
    const size_t nameStart = equals + 2;
    const size_t nameEnd = text.size() - 1;
    std::string name = nameStart < nameEnd ? text.substr(nameStart, nameEnd - nameStart) : std::string();
    if (name.size() > WAYPOINT_NAME_LIMIT)
        name.resize(WAYPOINT_NAME_LIMIT);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Braces with "==" but no action name, as in "{door==}", give the invalid action without
    // logging an error.
    if (name.empty()) {
        action = ACTION_INVALID;
    } else {
        const int32_t found = animControlValueIndex(AC_KIND_ACTION, name);
        if (found < 0) {
            logger().error("Invalid AC_ACTION map name [%s]", name.c_str());
            action = ACTION_INVALID;
        } else {
            action = found;
        }
    }
    // The action and the old closing brace are cut off together, so a brace is put back for
    // evaluate to recognise the form. sourceText still holds the text as given.
    text = text.substr(0, equals) + "}";
}

bool WaypointTarget::evaluate(const CurrentTime&, PoseMatrix& aim, const PoseMatrix& current, const PoseMatrix&, bool)
{
    if (!pending)
        return false;
    // Cleared before the work, so the text is evaluated once per request whatever the outcome.
    pending = false;
    // The current pose is the fallback: it remains the aim when no listed waypoint is near enough
    // to win.
    aim = current;
    if (text.empty())
        return false;
    if (waypointBraced(text)) {
        const std::string inner = text.substr(1, text.size() - 2);
        // The limit covers the prefix too, so at most 123 characters of the inner text take part
        // in the search.
        const std::string aimName = ("aim_" + inner).substr(0, WAYPOINT_NAME_LIMIT);
        PoseMatrix found;
        if (host() && host()->nearestWaypoint(aimName, current.origin, found)) {
            aim = found;
            return true;
        }
        // The braces are dropped for good, and the inner text is then read as a list, so
        // separators inside braces work as well.
        text = inner;
    }
    evaluateList(aim, current);
    return true;
}

void WaypointTarget::evaluateList(PoseMatrix& aim, const PoseMatrix& current)
{
    // Distances are compared squared, so the limit of 10000 means 100 units.
    float best = LIST_FAR_SQUARED;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !waypointSeparator(text[end]))
            ++end;
        std::string name = text.substr(start, end - start);
        // Steps over the separator. At the end of the text this passes size() and ends the loop,
        // while "a,,b" gives an empty middle name that is skipped.
        start = end + 1;
        if (name.empty())
            continue;
        if (name.size() > WAYPOINT_NAME_LIMIT)
            name.resize(WAYPOINT_NAME_LIMIT);
        const bool scene = host() && host()->hasScene();
        if (!scene)
            logger().error("Can't search waypoints: Create scene first");
        PoseMatrix found;
        if (!scene || !host()->findWaypoint(name, found)) {
            // A target that names a missing waypoint is disabled for good.
            logger().error("Can't find target waypoint with name [%s]. Target DISABLED", text.c_str());
            text.clear();
            return;
        }
        const float squared = squaredDistance(found.origin, current.origin);
        if (squared < best) {
            aim = found;
            best = squared;
        }
    }
}

// The result is false even when the rotation was replaced, so it does not tell whether the goal
// changed.
bool WaypointTarget::adjustGoal(PoseMatrix& goal, const PoseMatrix& current, bool)
{
    // The walker keeps the orientation it arrives with.
    if (text == "aimPoint")
        goal.rotation = current.rotation;
    return false;
}

int32_t WaypointTarget::write(DataStream& out) const
{
    FieldWriter fields(out);
    writeControllerText(fields, text, TEXT_LIMIT);
    fields(action)(static_cast<uint8_t>(pending ? 1 : 0));
    return fields.result();
}

int32_t WaypointTarget::read(DataStream& in)
{
    FieldReader fields(in, "waypoint target");
    std::string readText;
    int32_t readAction = 0;
    uint8_t readPending = 0;
    readControllerText(fields, readText, TEXT_LIMIT, "waypoint target text");
    fields(readAction)(readPending);
    if (fields.failed())
        return fields.result();
    // The owner names the action in its events: only the table's actions,
    // the direct one and the invalid one are ever stored.
    if (readAction < 0 || readAction > ACTION_INVALID) {
        logger().error("Can't read waypoint target: action %i is not one", readAction);
        return -1;
    }
    text = std::move(readText);
    // The source text is not in the record, so an old one must not outlive the text it belonged
    // to.
    sourceText.clear();
    action = readAction;
    pending = readPending != 0;
    return fields.result();
}

} // namespace kv
