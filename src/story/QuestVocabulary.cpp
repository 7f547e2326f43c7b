/*
 * Defines three arrays of quest call names and the exact-match search over them. The header
 * declares the arrays without a size, so outside code cannot count the entries and has to walk
 * until it meets the empty string. The search keeps no state, and its answer depends on the table
 * passed: "call" is both a reserved name and a command, and "testMainCharacter" is both a test and
 * a command.
 */
#include "story/QuestVocabulary.h"

namespace kv {

const char* const questReservedNames[] = {QUEST_CALL_END_PASS, ""};

// New names go before the closing empty string; the search would not reach an entry placed after
// it.
const char* const questVocabularyTests[] = {
    "controller_test", "var_test", "var_global_test", "var_random", "inventory_test", "inventory_active",
    "dialog_test", "document_test", "report_test", "map_point_test", "trigger_test", "crouch_test", "state_test",
    "tag_test", "testMainCharacter", "mode_test", "gameplay_test", "model_test", ""};

// In the order the tools list them; two names come twice.
const char* const questVocabularyCommands[] = {
    "return", "core_return", "dialog_return", "queue_quest_stub", "queue_dialog_stub", "anim", "face", "anim_idle",
    "face_idle", "recallObjects", "callEvent", "call", "setQuest", "selectQuest", "loadLevel", "controller_lock",
    "hide", "show", "element_show", "element_hide", "light_show", "light_hide", "collision_hide", "setAction",
    "callAction", "setMainCharacter", "teleport", "texture", "var_set", "var_global_set", "inventory_add",
    "inventory_remove", "inventory_clear", "inventory_unselect", "inventory_active_remove", "inventory_select",
    "comment_play", "dialog_alias", "dialog_play", "dialog_remove", "document_add", "document_remove", "report_add",
    "report_remove", "map_add_point", "map_remove_point", "weather_set", "lightset_set", "camera", "altCameraEnable",
    "altCameraDisable", "door_move", "trigger_enable", "trigger_disable", "particle_show", "particle_hide",
    "particle_mask_show", "particle_mask_hide", "particle_teleport", "particle_light", "particle_reset",
    "particle_play", "sound_play", "music_play", "teleportPlayer", "look", "crouch_lock", "testMainCharacter",
    "volume", "element_texture", "setActionMask", "speak", "state_set", "tag_set", "cutscene_play", "map_block",
    "mode_set", "speak", "walk", "run", "turn", "hands", "CameraMask_set", "distance_set", "ambient_enable",
    "ambient_disable", "camera_switch", "playVideo", "link", "unlink", "rain", "do_global", "do_local",
    "restore_trajectory", "run_enigma", "stop_enigma", "lock_input", "unlock_input", "music_set", "open_gamemenu",
    "about_screen", "zoomer_start", "particle_stop", "qel_chapters_update", "qel_zoom_open", "qel_zoom_close",
    "qel_var_set", "qel_var_test", "qel_item_test", "qel_cur_item_test", "qel_change_camera", "qel_take2inventory",
    "qel_inventory_add", "qel_inventory_remove", "qel_sprite_hide", "qel_sprite_show", "qel_inventory_item_get",
    "qel_inventory_item_put", "qel_change_zoom_bg", "qel_chapters_update", "qel_enigma", "play_sf_anim",
    "qel_celem_alpha_set", ""};

// Walks from the front and stops at the first equal name, so order and repeats don't change the
// answer. The whole name has to match, case included: "anim" is found through its own entry, not
// through "anim_idle".
bool questNameListed(const char* const* table, std::string_view name)
{
    // The end test comes before the comparison, so an empty `name` gives false instead of matching
    // the closing entry.
    for (; **table != '\0'; ++table)
        if (name == *table)
            return true;
    return false;
}

} // namespace kv
