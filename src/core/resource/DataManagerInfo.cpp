/*
 * Holds one constant row for each data manager kind and hands out references to it. Nothing is
 * built or changed at run time, so a manager can keep its reference for good.
 */
#include "core/resource/DataManagerInfo.h"

#include <array>
#include <cstddef>

namespace kv {
namespace {

// Rows are found by position and must follow the order of DataManagerKind: DATA_QUESTS is 4 and
// gets the row with type id 36. The globals and locales rows share both extensions, so only the
// mask, "var" or "loc", and the later texts tell their files apart.
constexpr std::array<DataManagerInfo, DATA_MANAGER_KIND_COUNT> INFOS = {{
    // source, compiled, type id, title, mask, aux text, aux value, enabled, aux extension, kind name, refusal
    {".xls", ".xls-effect", 8, "Particles Database", "", "", 0, true, "", "", nullptr},
    {".trk", ".lip", 27, "Leap synchronization DB", "", "", 1, true, "", "", nullptr},
    {".xls", ".txt4", 33, "Game global variables data", "var", "", 0, false, ".ptxt4", "globals", nullptr},
    {".xls", ".txt4", 34, "Game locales variables data", "loc", "", 0, false, ".ptxt4", "locale", nullptr},
    {".xls", ".quest", 36, "Game quests data", "", "", 0, true, "", "", nullptr},
    {".xls", ".dlg", 37, "Game dialogs data", "", "", 0, true, "", "", "dialog compilation NOT possible in game"},
    {".xls", ".amap", 38, "Game animation bones map DB", "", "", 0, true, "", "",
     "Animation map compiler not work in game mode"},
    {".xls", ".adb", 39, "Game animation rules DB", "", "", 0, true, "", "",
     "animation rules compilation NOT possible in game"},
    {".txt", ".ls", 41, "Lightset DB", "", "", 0, true, "", "", nullptr},
    {".txt", ".sky", 42, "Sky colors DB", "", "", 0, true, "", "", nullptr},
    {".txt", ".mat", 43, "Physics surfaces DB", "", "", 0, true, "", "", nullptr},
    {".txt", ".wp", 44, "Game waypoints data", "", "", 0, true, "", "", nullptr},
    {".txt", ".as", 45, "Screen actions data", "", "", 0, true, "", "", nullptr},
    {".xls", ".rain", 46, "Rain map database", "", "", 0, true, "", "", nullptr},
}};

} // namespace

const DataManagerInfo& dataManagerInfo(DataManagerKind kind)
{
    // at() throws std::out_of_range for a value outside the table, such as
    // DATA_MANAGER_KIND_COUNT.
    return INFOS.at(static_cast<std::size_t>(kind));
}

} // namespace kv
