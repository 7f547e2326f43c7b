// The user's setup over the real video core on the null graphics layer, the
// input core and the sound core on the null audio output, with a settings tree whose setup.ini lies in
// a folder of the test's own. The process-wide defaults (setup-defaults) are
// read from the test's tree, so one test's defaults never reach another.
#pragma once

#include "app/GameSetup.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "core/util/TextLines.h"
#include "input/InputCore.h"
#include "platform/input/FakeInputSystem.h"
#include "render/device/DeviceFixture.h"
#include "sound/SoundCore.h"
#include "sound/SoundVolumes.h"
#include "support/TempDir.h"
#include "platform/audio/NullAudioOutput.h"

#include <string>

namespace kv::test {

// One game's settings: its tree, the cores the setup copies into, and the
// records.
struct SetupGame {
    IniConfig settings;
    PathTable paths;
    SoundCore sound{platform::createNullAudioDevice};
    platform::FakeInputSystem inputs;
    InputCore input{inputs.opener()};
    int32_t customCursor = 1;
    GameSetupPair pair;

    // setup.ini lies in the user folder under `applicationData`.
    SetupGame(const std::string& applicationData, const std::string& gameIni)
    {
        paths.set(PATH_APPLICATION_DATA, applicationData);
        settings = iniFrom(gameIni, true);
        GameSetup::readDefaults(settings);
        SoundVolumes::readDefaults(settings);
        readDefaultKeyMap(settings);
    }
    GameSetupParts parts(VideoCore& video) { return {settings, paths, video, sound, input, customCursor}; }
};

struct GameSetupFixture : DeviceFixture {
    TempDir dir;
    SetupGame game{dir.path(), ""};

    GameSetupParts parts() { return game.parts(video); }
    GameSetupPair& pair() { return game.pair; }
    GameSetup& edited() { return game.pair.edited; }
    GameSetup& applied() { return game.pair.applied; }

    // A device as the settings (game.ini's text) ask, and the setup loaded
    // from them as at start.
    void load(const std::string& gameIni = "[video]\nwindowMode = YES\n", bool fullScreen = false)
    {
        game.settings = iniFrom(gameIni, true);
        GameSetup::readDefaults(game.settings);
        SoundVolumes::readDefaults(game.settings);
        readDefaultKeyMap(game.settings);
        ASSERT_TRUE(makeDevice(fullScreen ? DeviceFixture::fullScreen() : DeviceFixture::windowed()));
        GameSetup::loadSettings(game.pair, parts(), true);
    }
    std::string setupIni() { return readFileToString(game.paths.get(PATH_SETUP_INI)); }
};

} // namespace kv::test
