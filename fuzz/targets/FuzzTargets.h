// The fuzz targets: one per reader of stored data, each a function that
// hands one input to the reader the engine uses and then to whatever the
// engine does next with what was read. A target never fails on an input by
// itself; a crash, an overrun, a leak or undefined behaviour is the finding.
//
// The fuzzer executables (fuzz/FuzzMain.cpp) and the regression test, which
// feeds every input kept from fuzzing (tests/fuzz_regressions/<target>/)
// through the same function, share this table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {
class DataStream;
}

namespace kv::fuzz {

using FuzzFunction = void (*)(std::span<const uint8_t> bytes);

struct FuzzTarget {
    const char* name;
    FuzzFunction run;
};

// Every target, in a fixed order.
std::span<const FuzzTarget> fuzzTargets();
// The target of that name, or null.
const FuzzTarget* findFuzzTarget(std::string_view name);

// The targets themselves, grouped by the files that hold them.
void fuzzPackageDirectory(std::span<const uint8_t> bytes);
void fuzzPackedBlock(std::span<const uint8_t> bytes);
void fuzzResourceRules(std::span<const uint8_t> bytes);
void fuzzIniText(std::span<const uint8_t> bytes);
void fuzzVariableStore(std::span<const uint8_t> bytes);
void fuzzVariableResource(std::span<const uint8_t> bytes);
void fuzzSavedGlobals(std::span<const uint8_t> bytes);
void fuzzSaveFile(std::span<const uint8_t> bytes);
void fuzzSavedSession(std::span<const uint8_t> bytes);
void fuzzSavedTimers(std::span<const uint8_t> bytes);
void fuzzSavedClocks(std::span<const uint8_t> bytes);
void fuzzSavedScriptState(std::span<const uint8_t> bytes);
void fuzzShaderPackage(std::span<const uint8_t> bytes);
void fuzzShaderConstants(std::span<const uint8_t> bytes);
void fuzzShaderBytecode(std::span<const uint8_t> bytes);
void fuzzTgaImage(std::span<const uint8_t> bytes);
void fuzzPngImage(std::span<const uint8_t> bytes);
void fuzzJpegImage(std::span<const uint8_t> bytes);
void fuzzDdsImage(std::span<const uint8_t> bytes);
void fuzzTextureFile(std::span<const uint8_t> bytes);
void fuzzFontHeader(std::span<const uint8_t> bytes);
void fuzzMeshChunk(std::span<const uint8_t> bytes);
void fuzzMaterialInfo(std::span<const uint8_t> bytes);
void fuzzOggSound(std::span<const uint8_t> bytes);
void fuzzTheoraMovie(std::span<const uint8_t> bytes);
void fuzzSavedShadows(std::span<const uint8_t> bytes);
void fuzzSavedInput(std::span<const uint8_t> bytes);
void fuzzSavedSound(std::span<const uint8_t> bytes);
void fuzzObjectRepository(std::span<const uint8_t> bytes);
void fuzzSavedGame(std::span<const uint8_t> bytes);
void fuzzLightSetFile(std::span<const uint8_t> bytes);
void fuzzSkyFile(std::span<const uint8_t> bytes);
void fuzzLightSetSource(std::span<const uint8_t> bytes);
void fuzzSkySource(std::span<const uint8_t> bytes);
void fuzzSceneRecord(std::span<const uint8_t> bytes);
void fuzzSceneDataFile(std::span<const uint8_t> bytes);
void fuzzPoseRecord(std::span<const uint8_t> bytes);
void fuzzPoseText(std::span<const uint8_t> bytes);
void fuzzWaypointFile(std::span<const uint8_t> bytes);
void fuzzTriggerRecord(std::span<const uint8_t> bytes);
void fuzzSpriteFile(std::span<const uint8_t> bytes);
void fuzzLightRecord(std::span<const uint8_t> bytes);
void fuzzSpriteRecord(std::span<const uint8_t> bytes);
// A scene's screen-action record.
void fuzzSceneActionInstanceRecord(std::span<const uint8_t> bytes);
void fuzzSavedLight(std::span<const uint8_t> bytes);
void fuzzCameraRecord(std::span<const uint8_t> bytes);
void fuzzCameraBlenderRecord(std::span<const uint8_t> bytes);
void fuzzVisibilityAreas(std::span<const uint8_t> bytes);
void fuzzVisibilityRegistry(std::span<const uint8_t> bytes);
void fuzzVisibilityData(std::span<const uint8_t> bytes);
void fuzzCameraCommandText(std::span<const uint8_t> bytes);
void fuzzCameraStack(std::span<const uint8_t> bytes);
void fuzzEffectFile(std::span<const uint8_t> bytes);
void fuzzRainHeader(std::span<const uint8_t> bytes);
void fuzzRainData(std::span<const uint8_t> bytes);
void fuzzParticleLayerState(std::span<const uint8_t> bytes);
void fuzzParticleRecord(std::span<const uint8_t> bytes);
void fuzzModelHeader(std::span<const uint8_t> bytes);
void fuzzModelData(std::span<const uint8_t> bytes);
void fuzzModelRecord(std::span<const uint8_t> bytes);
void fuzzAnimationFile(std::span<const uint8_t> bytes);
void fuzzAnimationEvents(std::span<const uint8_t> bytes);
void fuzzAnimationMap(std::span<const uint8_t> bytes);
void fuzzAnimationSequenceText(std::span<const uint8_t> bytes);
void fuzzAnimationSequenceRecord(std::span<const uint8_t> bytes);
// Animation control: the .adb rules map and the control's save record.
void fuzzAnimRulesFile(std::span<const uint8_t> bytes);
void fuzzAnimControlRecord(std::span<const uint8_t> bytes);
void fuzzMorphLip(std::span<const uint8_t> bytes);
void fuzzMorphTrack(std::span<const uint8_t> bytes);
void fuzzMorphRecord(std::span<const uint8_t> bytes);
void fuzzAnimationInstanceRecord(std::span<const uint8_t> bytes);
void fuzzAnimationChannelRecord(std::span<const uint8_t> bytes);
// Navigation: a scene's teleport points and a path object.
void fuzzTeleportRecord(std::span<const uint8_t> bytes);
// The quest runtime's saved record.
void fuzzQuestSaveRecord(std::span<const uint8_t> bytes);
// A dialog's saved record.
void fuzzDialogSaveRecord(std::span<const uint8_t> bytes);
// A character controller's saved record, with its encoder and animator.
void fuzzCharacterRecord(std::span<const uint8_t> bytes);
// The controllers' saved records: target slots, controllers by kind.
void fuzzControllerRecord(std::span<const uint8_t> bytes);
void fuzzPathObjectRecord(std::span<const uint8_t> bytes);
// A boat controller's record (the controller record's kind 2) from the
// stream's position, swum on after it was read.
void fuzzBoatControllerRecord(DataStream& stream);
// Path grids: the ".grid" file, and a search on what was read.
void fuzzPathGridFile(std::span<const uint8_t> bytes);
// Quests: the ".quest" file, and contexts built from what was read.
void fuzzQuestFile(std::span<const uint8_t> bytes);
// Dialogs: the ".dlg" file, written back and read again.
void fuzzDialogFile(std::span<const uint8_t> bytes);
void fuzzPhysicsHeader(std::span<const uint8_t> bytes);
void fuzzPhysicsData(std::span<const uint8_t> bytes);
void fuzzSurfaceSource(std::span<const uint8_t> bytes);
// 2D items built from the still-frame descriptions of a variable file.
void fuzzStillFrameDescription(std::span<const uint8_t> bytes);
// Physics objects and scene blend sets: their saved records.
void fuzzBlendSetRecord(std::span<const uint8_t> bytes);
void fuzzPhysicsModelRecord(std::span<const uint8_t> bytes);
void fuzzPhysicsTriggerRecord(std::span<const uint8_t> bytes);
// Screen actions: the .as file and the text source, then the hit test.
void fuzzScreenActionFile(std::span<const uint8_t> bytes);
void fuzzScreenActionText(std::span<const uint8_t> bytes);

// The guide book's XML document.
void fuzzGuideXml(std::span<const uint8_t> bytes);
int32_t writeGuideXmlSeed(DataStream& out);

// Seeds made by the engine's own writers of those records.
int32_t writeShadowsSeed(DataStream& out);
// Three rooms joined by two portals, one tied to a door; a registry with an
// empty slot; a camera's data in the middle room.
int32_t writeVisibilityAreasSeed(DataStream& out);
int32_t writeVisibilityRegistrySeed(DataStream& out);
int32_t writeVisibilityDataSeed(DataStream& out);
int32_t writeSavedLightSeed(DataStream& out);
// A small skinned model with a light, a particle and zones, as kvmodel writes it.
int32_t writeModelHeaderSeed(DataStream& out);
int32_t writeModelDataSeed(DataStream& out);
int32_t writeSavedInputSeed(DataStream& out);
int32_t writeSavedSoundSeed(DataStream& out);
int32_t writeSceneRecordSeed(DataStream& out);
// A scene's trigger list and two static triggers' bodies.
int32_t writeTriggersSeed(DataStream& out);
int32_t writeSpriteRecordSeed(DataStream& out);
int32_t writeSceneActionInstanceSeed(DataStream& out);
// A placed camera with an effect and a played command list.
int32_t writeCameraSeed(DataStream& out);
// A camera blender blending from a picture cut into a word with a target.
int32_t writeCameraBlenderSeed(DataStream& out);
// Two parsed camera words with every modifier.
int32_t writeCameraStackSeed(DataStream& out);
// A particle effect of two layers, one with a texture and frames.
int32_t writeEffectSeed(DataStream& out);
// A rain map's header, and its map of a rock with a roofed tower and the sea.
int32_t writeRainHeaderSeed(DataStream& out);
int32_t writeRainDataSeed(DataStream& out);
// A looping particle layer a second into its emission.
int32_t writeParticleLayerSeed(DataStream& out);
// A detached particle of a two-layer effect, its first layer a second into
// its emission.
int32_t writeParticleRecordSeed(DataStream& out);
// A scene blend set of a named item and an unnamed one.
int32_t writeBlendSetSeed(DataStream& out);
// A controller physics model of two joints, teleported; an unlinked trigger.
int32_t writePhysicsModelSeed(DataStream& out);
int32_t writePhysicsTriggerSeed(DataStream& out);
// A model object with every field of its record set.
int32_t writeModelRecordSeed(DataStream& out);
// A looping two-track animation with stored and text events, as kvanim
// writes it, its .events text, and a tracker map of head, eyes and spine.
int32_t writeAnimationSeed(DataStream& out);
int32_t writeAnimationEventsSeed(DataStream& out);
int32_t writeAnimationMapSeed(DataStream& out);
int32_t writeMorphLipSeed(DataStream& out);
int32_t writeMorphTrackSeed(DataStream& out);
int32_t writeMorphRecordSeed(DataStream& out);
// An animation sequence of four items with both marks, a partial weight and
// every number an item takes.
int32_t writeAnimationSequenceSeed(DataStream& out);
// A keeper's rules map of every kind's list, as kvanim writes it, and a
// control's record naming its map.
int32_t writeAnimRulesSeed(DataStream& out);
int32_t writeAnimControlSeed(DataStream& out);
int32_t writeAnimationInstanceSeed(DataStream& out);
int32_t writeAnimationChannelSeed(DataStream& out);
// Two teleport points after a refresh; a path object steered along its
// path, and one holding a line of its own.
int32_t writeTeleportRecordSeed(DataStream& out);
int32_t writePathObjectRecordSeed(DataStream& out);
int32_t writePathLineRecordSeed(DataStream& out);
// Controller records of kind 2: a boat on its way to an action at a
// waypoint, and an idle one.
int32_t writeBoatControllerSeed(DataStream& out);
int32_t writeIdleBoatControllerSeed(DataStream& out);
// A grid of two stacked floors joined by a ramp, with blocked cells, as
// kvgrid writes it.
int32_t writePathGridSeed(DataStream& out);
// Two quests and a shared one with every part a quest holds, as kvquest
// writes them.
int32_t writeQuestSeed(DataStream& out);
// Two dialog labels with every kind of command, a skip program and an end
// program, as kvdlg writes them.
int32_t writeDialogSeed(DataStream& out);
// A keeper's body of four actor kinds, a cloth among them, and two joints,
// as kvphys writes it; a surface source with every line read.
int32_t writePhysicsHeaderSeed(DataStream& out);
int32_t writePhysicsDataSeed(DataStream& out);
int32_t writeSurfaceSourceSeed(DataStream& out);
// A variable file, as kvvars writes it, describing a few still frames that
// touch the loader's refusals.
int32_t writeStillFrameDescriptionSeed(DataStream& out);
// A desk screen with a sprite-linked drawer, as kvactions writes it, and its
// text source.
int32_t writeScreenActionFileSeed(DataStream& out);
int32_t writeScreenActionTextSeed(DataStream& out);
// The quest runtime in the middle of a game: a stack with a group set aside,
// a running call, records of two quests.
int32_t writeQuestSaveRecordSeed(DataStream& out);
// A pushed dialog in its second phrase with three aliases and its handlers.
int32_t writeDialogSaveRecordSeed(DataStream& out);
// A crouching, always-running character on its way to greet at a door, with
// two handlers and motion gathered for its body.
int32_t writeCharacterRecordSeed(DataStream& out);
// Target slots of every kind and none; a position controller pushed off its
// pose.
int32_t writeControllerTargetsSeed(DataStream& out);
int32_t writePositionControllerSeed(DataStream& out);
// The character record's seed as a controller record (kind 1).
int32_t writeCharacterControllerSeed(DataStream& out);
// A scene's own record, written by the scene.
int32_t writeSceneSeed(DataStream& out);
// The sample game's saved state and its object repository's block (the
// state's last record); the state's size, or negative when the sample game
// cannot be made.
int32_t writeSavedGameSeed(std::string& state, std::string& objects);

} // namespace kv::fuzz
