/*
 * Holds one constant row of texts per resource kind and hands out references to the rows, so
 * callers can keep a reference instead of a copy.
 */
#include "core/resource/ResourceKinds.h"

#include <array>
#include <cstddef>

namespace kv {
namespace {

// A row's position is its only link to the enum: RESOURCE_FONT is 6, so the seventh row describes
// fonts. A kind added or moved there needs the same change here, at the same place.
constexpr std::array<ResourceTypeDescriptor, RESOURCE_KIND_COUNT> TYPES = {{
    // title, kind, header, aux, data, source, mask
    {"model", "object", ".mh4", "", ".mx4", "", ""},
    {"sprite data", "sprite", ".sprite", "", "", "", ""},
    {"movie source", "movie", ".ogv", "", "", "", ""},
    {"particle data", "particle", ".effect", "", "", ".xls", ""},
    {"scene data", "scene", ".ms4", "", "", "", ""},
    {"KvLight", "light", "", "", "", "", ""},
    {"font data", "font", ".font4", "", "", "", ""},
    {"sky data", "sky", ".sky", "", "", ".txt", ""},
    {"pathfind", "grid", ".grid", "", "", "", ""},
    {"dialog data", "dialog", ".dlg", "", "", ".xls", ""},
    {"quest data", "quest", ".quest", "", "", ".xls", ""},
    {"actions data", "actions", ".as", "", "", ".txt", ""},
    {"waypoints data", "waypoints", ".wp", "", "", ".txt", ""},
    {"rain data", "rain", ".rain", "", ".raindata", ".xls", ""},
    {"animation data", "animation", ".ani4", ".events", "", "", ""},
    {"leap morpher", "model morph", ".lip", "", "", ".trk", ""},
    {"anim rules data", "anim rules", ".adb", "", "", ".xls", ""},
    {"anim map data", "anim map", ".amap", "", "", ".xls", ""},
    {"physic model", "physic object", ".fh4", "", ".fx4", "", ""},
}};

} // namespace

const ResourceTypeDescriptor& resourceType(ResourceKind kind)
{
    // The checked access makes RESOURCE_KIND_COUNT (19) or a negative value throw
    // std::out_of_range instead of reading outside the table.
    return TYPES.at(static_cast<std::size_t>(kind));
}

} // namespace kv
