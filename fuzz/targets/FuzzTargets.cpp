/*
 * Holds the constant table that pairs a target's name with the function to run, and the two ways
 * into it: the whole table as a span, or one row looked up by name. Both hand out views of the
 * same static storage, so nothing is copied or owned by the caller, and the results stay valid for
 * the whole run. Nothing here calls a target; the caller passes its bytes to the row's function
 * pointer.
 */
#include "FuzzTargets.h"

#include <array>

namespace kv::fuzz {
namespace {

// The array's length is deduced from the rows, so adding one needs no count changed, but each must
// be spelled FuzzTarget{...} because bare braces would leave nothing to deduce the type from.
// Names are written by hand and needn't follow the function's: "morph_trk" runs fuzzMorphTrack and
// "image_tga" runs fuzzTgaImage. The header ties a name to the folder of its kept inputs, so
// renaming a row means moving that folder too. Row order is the order callers of fuzzTargets()
// see.
constexpr std::array TARGETS = {
    FuzzTarget{"package_directory", fuzzPackageDirectory},
    FuzzTarget{"packed_block", fuzzPackedBlock},
    FuzzTarget{"resource_rules", fuzzResourceRules},
    FuzzTarget{"ini_text", fuzzIniText},
    FuzzTarget{"variable_store", fuzzVariableStore},
    FuzzTarget{"variable_resource", fuzzVariableResource},
    FuzzTarget{"saved_globals", fuzzSavedGlobals},
    FuzzTarget{"save_file", fuzzSaveFile},
    FuzzTarget{"saved_session", fuzzSavedSession},
    FuzzTarget{"saved_timers", fuzzSavedTimers},
    FuzzTarget{"saved_clocks", fuzzSavedClocks},
    FuzzTarget{"saved_script_state", fuzzSavedScriptState},
    FuzzTarget{"shader_package", fuzzShaderPackage},
    FuzzTarget{"shader_constants", fuzzShaderConstants},
    FuzzTarget{"shader_bytecode", fuzzShaderBytecode},
    FuzzTarget{"image_tga", fuzzTgaImage},
    FuzzTarget{"image_png", fuzzPngImage},
    FuzzTarget{"image_jpeg", fuzzJpegImage},
    FuzzTarget{"image_dds", fuzzDdsImage},
    FuzzTarget{"texture_file", fuzzTextureFile},
    FuzzTarget{"font_header", fuzzFontHeader},
    FuzzTarget{"mesh_chunk", fuzzMeshChunk},
    FuzzTarget{"material_info", fuzzMaterialInfo},
    FuzzTarget{"ogg_sound", fuzzOggSound},
    FuzzTarget{"theora_movie", fuzzTheoraMovie},
    FuzzTarget{"saved_shadows", fuzzSavedShadows},
    FuzzTarget{"saved_input", fuzzSavedInput},
    FuzzTarget{"saved_sound", fuzzSavedSound},
    FuzzTarget{"object_repository", fuzzObjectRepository},
    FuzzTarget{"saved_game", fuzzSavedGame},
    FuzzTarget{"light_set_file", fuzzLightSetFile},
    FuzzTarget{"sky_file", fuzzSkyFile},
    FuzzTarget{"light_set_source", fuzzLightSetSource},
    FuzzTarget{"sky_source", fuzzSkySource},
    FuzzTarget{"scene_record", fuzzSceneRecord},
    FuzzTarget{"scene_data_file", fuzzSceneDataFile},
    FuzzTarget{"pose_record", fuzzPoseRecord},
    FuzzTarget{"pose_text", fuzzPoseText},
    FuzzTarget{"waypoint_file", fuzzWaypointFile},
    FuzzTarget{"trigger_record", fuzzTriggerRecord},
    FuzzTarget{"sprite_file", fuzzSpriteFile},
    FuzzTarget{"light_record", fuzzLightRecord},
    FuzzTarget{"sprite_record", fuzzSpriteRecord},
    FuzzTarget{"scene_action_instance_record", fuzzSceneActionInstanceRecord},
    FuzzTarget{"saved_light", fuzzSavedLight},
    FuzzTarget{"camera_record", fuzzCameraRecord},
    FuzzTarget{"camera_blender_record", fuzzCameraBlenderRecord},
    FuzzTarget{"visibility_areas", fuzzVisibilityAreas},
    FuzzTarget{"visibility_registry", fuzzVisibilityRegistry},
    FuzzTarget{"visibility_data", fuzzVisibilityData},
    FuzzTarget{"camera_command_text", fuzzCameraCommandText},
    FuzzTarget{"camera_stack", fuzzCameraStack},
    FuzzTarget{"effect_file", fuzzEffectFile},
    FuzzTarget{"rain_header", fuzzRainHeader},
    FuzzTarget{"rain_data", fuzzRainData},
    FuzzTarget{"particle_layer_state", fuzzParticleLayerState},
    FuzzTarget{"particle_record", fuzzParticleRecord},
    FuzzTarget{"model_header", fuzzModelHeader},
    FuzzTarget{"model_data", fuzzModelData},
    FuzzTarget{"model_record", fuzzModelRecord},
    FuzzTarget{"animation_file", fuzzAnimationFile},
    FuzzTarget{"animation_events", fuzzAnimationEvents},
    FuzzTarget{"animation_map", fuzzAnimationMap},
    FuzzTarget{"animation_sequence_text", fuzzAnimationSequenceText},
    FuzzTarget{"animation_sequence_record", fuzzAnimationSequenceRecord},
    FuzzTarget{"anim_rules_file", fuzzAnimRulesFile},
    FuzzTarget{"anim_control_record", fuzzAnimControlRecord},
    FuzzTarget{"morph_lip", fuzzMorphLip},
    FuzzTarget{"morph_trk", fuzzMorphTrack},
    FuzzTarget{"morph_record", fuzzMorphRecord},
    FuzzTarget{"animation_instance_record", fuzzAnimationInstanceRecord},
    FuzzTarget{"animation_channel_record", fuzzAnimationChannelRecord},
    FuzzTarget{"teleport_record", fuzzTeleportRecord},
    FuzzTarget{"path_object_record", fuzzPathObjectRecord},
    FuzzTarget{"path_grid_file", fuzzPathGridFile},
    FuzzTarget{"quest_file", fuzzQuestFile},
    FuzzTarget{"dialog_file", fuzzDialogFile},
    FuzzTarget{"physics_header", fuzzPhysicsHeader},
    FuzzTarget{"physics_data", fuzzPhysicsData},
    FuzzTarget{"surface_source", fuzzSurfaceSource},
    FuzzTarget{"stillframe_description", fuzzStillFrameDescription},
    // Physics objects and scene blend sets.
    FuzzTarget{"blend_set_record", fuzzBlendSetRecord},
    FuzzTarget{"physics_model_record", fuzzPhysicsModelRecord},
    FuzzTarget{"physics_trigger_record", fuzzPhysicsTriggerRecord},
    // Screen actions.
    FuzzTarget{"screen_action_file", fuzzScreenActionFile},
    FuzzTarget{"screen_action_text", fuzzScreenActionText},
    // The quest runtime's saved record.
    FuzzTarget{"quest_save_record", fuzzQuestSaveRecord},
    // The controllers' saved records.
    FuzzTarget{"controller_record", fuzzControllerRecord},
    // The guide book.
    FuzzTarget{"guide_xml", fuzzGuideXml},
};

} // namespace

// The span refers to the table itself, so a pointer from findFuzzTarget() points into the same
// rows.
std::span<const FuzzTarget> fuzzTargets()
{
    return TARGETS;
}

// Walks the rows in order and returns the first match, so names must stay unique or a later row
// could not be reached. For "ini_text" three rows fail and the fourth is returned; an empty or
// unknown name runs through the table and gives null, which the caller must check before using the
// row.
const FuzzTarget* findFuzzTarget(std::string_view name)
{
    for (const FuzzTarget& target : TARGETS) {
        // Compares the text, not the pointers, over its full length and with case: "image" does
        // not find "image_tga".
        if (name == target.name)
            return &target;
    }
    return nullptr;
}

} // namespace kv::fuzz
