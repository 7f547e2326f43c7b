// The user's settings: video, sound volumes, mouse and camera sensitivity,
// the camera's inversion, subtitles, the crosshair, autorun, and through the
// input core the key bindings.
//
// The game keeps two records: the applied one, which matches what the engine
// runs with, and the edited one, which the options screens change through the
// script class GameSetup. Both come from the settings tree (game.ini and
// user.ini, whose keys stay locked, then the user's setup.ini); groups of
// settings can be reset to their defaults; edits are previewed while they are
// made, and applying them writes setup.ini in the same step. setup.ini is the
// only file written, through the settings tree's own pending write.
//
// Besides the records one setting belongs to the setup: whether the game
// draws its own cursor (settings/custom_cursor), which the video device reads.
#pragma once

#include "render/device/VideoSettings.h"
#include "sound/SoundVolumes.h"

#include <cstdint>

namespace kv {

class IniConfig;
class InputCore;
class PathTable;
class SoundCore;
class VideoCore;

// The groups of settings that take their defaults together.
enum GameSetupGroup : uint32_t {
    GAME_SETUP_VIDEO = 1u << 21,
    GAME_SETUP_SOUND = 1u << 22,
    // Sensitivities, inversion, subtitles, crosshair and autorun.
    GAME_SETUP_GAME = 1u << 23,
    // The default key map of every virtual button.
    GAME_SETUP_KEYS = 1u << 24,
    GAME_SETUP_ALL_GROUPS = GAME_SETUP_VIDEO | GAME_SETUP_SOUND | GAME_SETUP_GAME | GAME_SETUP_KEYS,
};

// What a preview does besides showing the brightness and copying the edited
// volumes into the sound core.
enum GameSetupPreview : int32_t {
    GAME_SETUP_PREVIEW_PLAIN = 0,
    // Every sound takes the new volumes at once.
    GAME_SETUP_PREVIEW_SOUND = 1,
    // The input core takes the edited sensitivities and inversion.
    GAME_SETUP_PREVIEW_INPUT = 2,
    // The texture filters are recomputed once more.
    GAME_SETUP_PREVIEW_FILTERS = 3,
};

// The cores the setup is read from and copied into, and the cursor setting
// that belongs to it.
struct GameSetupParts {
    IniConfig& settings;
    const PathTable& paths;
    VideoCore& video;
    SoundCore& sound;
    InputCore& input;
    int32_t& customCursor;
};

// Section setup-defaults: the defaults of the game group.
struct GameSetupDefaults {
    float mouseSense = 50.0f;
    float cameraSense = 50.0f;
    bool invertCamera = false;
    bool subtitles = true;
    int32_t crosshair = 0;
    float crosshairTransparency = 1.0f;
    float crosshairSize = 0.5f;
    bool autorun = true;
};

struct GameSetupPair;

struct GameSetup {
    // The sensitivities as the input core holds them: value = percent x
    // scale + offset.
    static constexpr float MOUSE_SCALE = 0.014f;
    static constexpr float MOUSE_OFFSET = 0.1f;
    static constexpr float CAMERA_SCALE = 0.004f;
    static constexpr float CAMERA_OFFSET = 0.05f;

    // VideoSetupChange bits, set on the edited record by applying.
    int32_t flags = 0;
    VideoSettings video;
    SoundVolumes sound;
    // Percent, 0..100.
    float mouseSense = 0.0f;
    float cameraSense = 0.0f;
    uint8_t invertCamera = 0;
    uint8_t subtitles = 0;
    // The crosshair's picture index, alpha and size.
    int32_t crosshair = 0;
    float crosshairTransparency = 0.0f;
    float crosshairSize = 0.0f;
    uint8_t autorun = 0;

    bool operator==(const GameSetup&) const = default;

    // Reads section setup-defaults (one of the settings readers at start);
    // a key without a value keeps its built-in default.
    static void readDefaults(const IniConfig& settings);
    static const GameSetupDefaults& defaults();

    // The groups of `mask` (GameSetupGroup bits) take their defaults.
    void setDefaults(const GameSetupParts& parts, uint32_t mask);
    // From the settings tree; a key without a value keeps the field. The
    // cursor setting and the buttons' bindings are read too.
    void readSettings(const GameSetupParts& parts);
    // Into the settings tree (locked keys stay), with the cursor setting and
    // the buttons' bindings, and the tree marked for writing.
    void writeSettings(const GameSetupParts& parts) const;
    // Into the cores: the video record in force, the sound volumes, the
    // input core's scales.
    void copyToEngine(const GameSetupParts& parts) const;
    // Back from them, the sensitivities through the inverse scales.
    void copyFromEngine(const GameSetupParts& parts);

    // Defaults, setup.ini read into the tree, the applied record read from
    // it and copied into the edited one; then with `direct` copied straight
    // into the cores (at start, before the device exists), else applied.
    static void loadSettings(GameSetupPair& pair, const GameSetupParts& parts, bool direct);
    // Shows the edit: the gammas and the edited volumes, and what the variant
    // adds. False when the sounds could not all take their volumes.
    [[nodiscard]] static bool preview(GameSetupPair& pair, const GameSetupParts& parts, GameSetupPreview variant);
    // The edited record becomes the applied one and is written to setup.ini.
    // False when the display mode or the renderer must be rebuilt (the
    // game's window re-creation does that), or a preview failed.
    [[nodiscard]] static bool apply(GameSetupPair& pair, const GameSetupParts& parts);
    // The edit dropped: the applied record back into the edited one, shown
    // and applied.
    [[nodiscard]] static bool cancel(GameSetupPair& pair, const GameSetupParts& parts);
    // Both records from what the engine runs with, before an edit.
    static void init(GameSetupPair& pair, const GameSetupParts& parts);
};

struct GameSetupPair {
    GameSetup applied;
    GameSetup edited;
};

} // namespace kv
