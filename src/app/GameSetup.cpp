/*
 * Moves the user's settings between the settings tree, the applied and edited records and the
 * engine cores. Loading fills the applied record with defaults, lays the tree's values over them
 * and copies the result into the edited record. Applying pushes the edited record into the cores,
 * makes it the applied one and saves it through the tree; cancelling does the same after dropping
 * the edit. The key bindings and the cursor setting live outside the records, so copying one
 * record over the other does not touch them.
 */
#include "app/GameSetup.h"

#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "core/variables/NumberText.h"
#include "input/InputCore.h"
#include "input/InputVirtualButton.h"
#include "render/device/VideoCore.h"
#include "sound/SoundCore.h"

#include <string>

namespace kv {
namespace {

constexpr const char* DEFAULTS_SECTION = "setup-defaults";
// The inverse of the mouse scale as the settings have always stored it.
constexpr float MOUSE_INVERSE_SCALE = 71.42857f;
// This is 1 / 0.004, the inverse of CAMERA_SCALE, just as 71.42857 is 1 / 0.014. Changing a scale
// in the header means changing its inverse here.
constexpr float CAMERA_INVERSE_SCALE = 250.0f;

GameSetupDefaults& defaultsStore()
{
    // Created with the built-in values on first use, so defaults() has an answer even before
    // readDefaults has run. The whole program shares this one record.
    static GameSetupDefaults defaults;
    return defaults;
}

// A whole number read the way numeric settings are; the current value when
// the key has none.
int32_t readInteger(const IniConfig& settings, const char* section, const char* key, int32_t current)
{
    // Looked up first so that a key without a value gives the current number back untouched.
    // Passed through the float below, 16777217 would come back as 16777216.
    const IniVariable* variable = findSetting(settings, section, key);
    if (!variable || !variable->hasValue())
        return current;
    // The fraction is dropped, not rounded: a setting of 2.9 reads as 2.
    return truncateToInt32(readFloatSetting(settings, section, key, static_cast<float>(current)));
}

uint8_t readFlag(const IniConfig& settings, const char* section, const char* key, uint8_t current)
{
    // Flags are stored as exactly 0 or 1, so two records that are both "on" also compare equal.
    return readBoolSetting(settings, section, key, current != 0) ? 1 : 0;
}

// The key when the program may write it; null when it is locked.
IniVariable* writableKey(IniConfig& settings, const char* section, const char* key)
{
    IniVariable& variable = settings.category(section).variable(key);
    return variable.locked() ? nullptr : &variable;
}

void writeFixed(IniConfig& settings, const char* section, const char* key, float value)
{
    // Two decimals are kept, so a sensitivity of 33.333 is stored as 33.33 and has that value when
    // it is next read.
    if (IniVariable* variable = writableKey(settings, section, key))
        variable->setValue(formatFixed(value, 2));
}

void writeInteger(IniConfig& settings, const char* section, const char* key, int32_t value)
{
    if (IniVariable* variable = writableKey(settings, section, key))
        variable->setValue(std::to_string(value));
}

void writeFlag(IniConfig& settings, const char* section, const char* key, uint8_t value)
{
    if (IniVariable* variable = writableKey(settings, section, key))
        variable->setBool(value != 0);
}

} // namespace

void GameSetup::readDefaults(const IniConfig& settings)
{
    // The fallbacks come from a fresh record and not from the shared one, so on a second reading a
    // key that has lost its value returns to the built-in default instead of keeping the earlier
    // one.
    const GameSetupDefaults builtIn;
    GameSetupDefaults& defaults = defaultsStore();
    defaults.mouseSense = readFloatSetting(settings, DEFAULTS_SECTION, "mouse_sense", builtIn.mouseSense);
    defaults.cameraSense = readFloatSetting(settings, DEFAULTS_SECTION, "camera_sense", builtIn.cameraSense);
    defaults.invertCamera = readBoolSetting(settings, DEFAULTS_SECTION, "invert_camera", builtIn.invertCamera);
    defaults.subtitles = readBoolSetting(settings, DEFAULTS_SECTION, "show_subtitles", builtIn.subtitles);
    defaults.crosshair = readInteger(settings, DEFAULTS_SECTION, "crosshair_index", builtIn.crosshair);
    defaults.crosshairTransparency =
        readFloatSetting(settings, DEFAULTS_SECTION, "crosshair_alpha", builtIn.crosshairTransparency);
    defaults.crosshairSize = readFloatSetting(settings, DEFAULTS_SECTION, "crosshair_size", builtIn.crosshairSize);
    defaults.autorun = readBoolSetting(settings, DEFAULTS_SECTION, "autorun", builtIn.autorun);
}

const GameSetupDefaults& GameSetup::defaults()
{
    return defaultsStore();
}

void GameSetup::setDefaults(const GameSetupParts& parts, uint32_t mask)
{
    // Each bit of the mask is tested by itself; the fields of a group that is not asked for keep
    // their values.
    if (mask & GAME_SETUP_VIDEO)
        parts.video.getIniDefaults(parts.settings, video);
    if (mask & GAME_SETUP_SOUND) {
        const SoundVolumes& volumes = SoundVolumes::defaults();
        // Only the volume pairs are taken over; anything else the sound record holds is kept.
        sound.pairs = volumes.pairs;
    }
    if (mask & GAME_SETUP_GAME) {
        const GameSetupDefaults& game = defaults();
        mouseSense = game.mouseSense;
        cameraSense = game.cameraSense;
        invertCamera = game.invertCamera ? 1 : 0;
        subtitles = game.subtitles ? 1 : 0;
        crosshair = game.crosshair;
        crosshairTransparency = game.crosshairTransparency;
        crosshairSize = game.crosshairSize;
        autorun = game.autorun ? 1 : 0;
    }
    // Unlike the groups above, this one changes the bindings in the input core directly, so it
    // takes effect without apply.
    if (mask & GAME_SETUP_KEYS)
        InputVirtualButton::setDefaultMap(parts.input.virtualDevices().buttons());
}

void GameSetup::readSettings(const GameSetupParts& parts)
{
    const IniConfig& settings = parts.settings;
    parts.video.readSettings(settings, video);
    sound.readSettings(settings, SoundVolumes::SECTION);
    // Here and below each field is its own fallback, which is why loadSettings sets the defaults
    // before it calls this.
    mouseSense = readFloatSetting(settings, "mouse", "sense", mouseSense);
    // The parts are const, but customCursor is a reference inside them, so the assignment reaches
    // the owner's variable.
    parts.customCursor = readInteger(settings, "settings", "custom_cursor", parts.customCursor);
    cameraSense = readFloatSetting(settings, "camera", "sense", cameraSense);
    invertCamera = readFlag(settings, "camera", "invert_camera", invertCamera);
    subtitles = readFlag(settings, "game", "subtitles", subtitles);
    crosshair = readInteger(settings, "camera", "crosshair", crosshair);
    crosshairTransparency = readFloatSetting(settings, "camera", "crosshair_transparency", crosshairTransparency);
    crosshairSize = readFloatSetting(settings, "camera", "crosshair_size", crosshairSize);
    autorun = readFlag(settings, "controls", "autorun", autorun);
    InputVirtualButtons& buttons = parts.input.virtualDevices().buttons();
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index)
        InputVirtualButton::readKeys(index, buttons[static_cast<size_t>(index)], settings,
                                     InputVirtualButton::KEYS_SECTION);
}

void GameSetup::writeSettings(const GameSetupParts& parts) const
{
    IniConfig& settings = parts.settings;
    parts.video.declareSettings(settings, video);
    sound.declareSettings(settings, SoundVolumes::SECTION);
    writeFixed(settings, "mouse", "sense", mouseSense);
    writeInteger(settings, "settings", "custom_cursor", parts.customCursor);
    writeFixed(settings, "camera", "sense", cameraSense);
    writeFlag(settings, "camera", "invert_camera", invertCamera);
    writeFlag(settings, "game", "subtitles", subtitles);
    writeInteger(settings, "camera", "crosshair", crosshair);
    writeFixed(settings, "camera", "crosshair_transparency", crosshairTransparency);
    writeFixed(settings, "camera", "crosshair_size", crosshairSize);
    writeFlag(settings, "controls", "autorun", autorun);
    const InputVirtualButtons& buttons = parts.input.virtualDevices().buttons();
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index)
        InputVirtualButton::writeKeys(index, buttons[static_cast<size_t>(index)], settings,
                                      InputVirtualButton::KEYS_SECTION);
    // Only marks the tree; the writing is left to saveIfDirty, which apply calls right after.
    settings.requestWrite();
}

void GameSetup::copyToEngine(const GameSetupParts& parts) const
{
    // The record is simply replaced, with no call to the device, so this can run at start before
    // there is one.
    parts.video.currentSettings() = video;
    parts.sound.setVolumes(sound);
    // A mouse setting of 50 percent becomes 50 x 0.014 + 0.1 = 0.8, and a camera setting of 50
    // percent becomes 50 x 0.004 + 0.05 = 0.25.
    parts.input.virtualDevices().setSensitivities(mouseSense * MOUSE_SCALE + MOUSE_OFFSET,
                                                  cameraSense * CAMERA_SCALE + CAMERA_OFFSET, invertCamera != 0);
}

void GameSetup::copyFromEngine(const GameSetupParts& parts)
{
    video = parts.video.currentSettings();
    sound = parts.sound.volumes();
    const InputSetup& input = parts.input.virtualDevices().setup();
    // Undoes the scaling of copyToEngine: (0.8 - 0.1) x 71.42857 gives 50 again. Float rounding
    // can leave the result slightly off the percent first set. Entry 0 is enough, because
    // copyToEngine passes one value for the mouse and one for the camera.
    mouseSense = (input.mouseSensitivity[0] - MOUSE_OFFSET) * MOUSE_INVERSE_SCALE;
    cameraSense = (input.cameraSensitivity[0] - CAMERA_OFFSET) * CAMERA_INVERSE_SCALE;
    // Subtitles, crosshair and autorun are not read back from any core, so they keep what the
    // record already holds.
    invertCamera = input.invertCamera ? 1 : 0;
}

void GameSetup::loadSettings(GameSetupPair& pair, const GameSetupParts& parts, bool direct)
{
    // Must come first: the reading below leaves a field alone when its key has no value, so the
    // defaults have to be there already.
    pair.applied.setDefaults(parts, GAME_SETUP_ALL_GROUPS);
    parts.settings.requestReread();
    // The reread is requested before this call, and both come before readSettings, so the record
    // is filled from the tree as it stands after them.
    parts.settings.saveIfDirty(parts.paths);
    pair.applied.readSettings(parts);
    pair.edited = pair.applied;
    if (direct)
        pair.applied.copyToEngine(parts);
    else
        // The two records were just made equal: there is nothing to rebuild.
        (void)apply(pair, parts);
}

bool GameSetup::preview(GameSetupPair& pair, const GameSetupParts& parts, GameSetupPreview variant)
{
    // The records are only read during a preview; an edit stays an edit until apply copies it.
    parts.video.previewSetup(pair.applied.video.gamma, pair.edited.video.gamma, parts.settings);
    parts.sound.setVolumes(pair.edited.sound);
    switch (variant) {
    // The one variant that can fail; the others answer true.
    case GAME_SETUP_PREVIEW_SOUND: return parts.sound.updateVolumes(false);
    case GAME_SETUP_PREVIEW_INPUT: {
        const GameSetup& edited = pair.edited;
        parts.input.virtualDevices().setSensitivities(edited.mouseSense * MOUSE_SCALE + MOUSE_OFFSET,
                                                      edited.cameraSense * CAMERA_SCALE + CAMERA_OFFSET,
                                                      edited.invertCamera != 0);
        return true;
    }
    case GAME_SETUP_PREVIEW_FILTERS: parts.video.device().setupTextureFilter(); return true;
    case GAME_SETUP_PREVIEW_PLAIN: return true;
    }
    // Reached only by a value outside the enumerators, which then counts as a plain preview.
    return true;
}

bool GameSetup::apply(GameSetupPair& pair, const GameSetupParts& parts)
{
    // Compares the old video settings with the new ones, so it has to run while the applied record
    // still holds the old ones.
    bool result = parts.video.applySetup(pair.applied.video, pair.edited.video, pair.edited.flags, parts.settings);
    parts.sound.setVolumes(pair.edited.sound);
    // Without a new display mode the edited video settings are in force at
    // once, so the filters recomputed below follow the edited texture level.
    if (result)
        parts.video.currentSettings() = pair.edited.video;
    // The preview stands to the left of && so that it runs even after an earlier step failed. Once
    // false, the result stays false through all three.
    result = preview(pair, parts, GAME_SETUP_PREVIEW_SOUND) && result;
    result = preview(pair, parts, GAME_SETUP_PREVIEW_INPUT) && result;
    result = preview(pair, parts, GAME_SETUP_PREVIEW_FILTERS) && result;
    // Done even when the result is false, so the choice is kept and saved although the display has
    // still to be rebuilt. It has to follow the previews, which compare the applied gamma with the
    // edited one.
    pair.applied = pair.edited;
    pair.applied.writeSettings(parts);
    parts.settings.requestWrite();
    // Saves at once instead of leaving the write pending; the request above makes sure there is
    // something due.
    parts.settings.saveIfDirty(parts.paths);
    return result;
}

bool GameSetup::cancel(GameSetupPair& pair, const GameSetupParts& parts)
{
    // The edit has to be dropped before the preview, which shows whatever the edited record holds.
    pair.edited = pair.applied;
    // Apply shows it again and answers for both.
    (void)preview(pair, parts, GAME_SETUP_PREVIEW_PLAIN);
    // With both records equal there is no video change to find, but the volumes, sensitivities and
    // filters are still set again in the cores and the settings saved.
    return apply(pair, parts);
}

void GameSetup::init(GameSetupPair& pair, const GameSetupParts& parts)
{
    // Fields that copyFromEngine does not touch stay as last applied, and the copy below gives the
    // edited record the same values.
    pair.applied.copyFromEngine(parts);
    pair.edited = pair.applied;
}

} // namespace kv
