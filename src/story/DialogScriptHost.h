// What the scripts' dialog classes ask of the game: the dialogs of the
// current scene. The story layer sees no scene; the game implements this.
// Every call answers for the scene selected at the time of the call.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class Dialog;

class DialogScriptHost {
public:
    virtual ~DialogScriptHost() = default;
    // Whether the game has a current scene.
    virtual bool hasScene() const = 0;
    // The number of the current scene's dialogs; 0 without a scene.
    virtual int32_t sceneDialogCount() const = 0;
    // The full name of the current scene's dialog `index` (from 0), or one of
    // "INVALID DIALOG INDEX", "NULL DIALOG PTR", "NULL SCENE PTR".
    virtual std::string sceneDialogName(int32_t index) = 0;
    // A new dialog of the current scene for the request "dialog.label", the
    // scene's main dialog with `main`; null (the scene logs why) or without
    // a scene.
    virtual Dialog* createSceneDialog(const std::string& request, bool main) = 0;
    // The current scene's dialog of that full name deleted; false for none
    // or without a scene.
    virtual bool deleteSceneDialog(const std::string& name) = 0;
    // The current scene's dialog of exactly that full name, or null.
    virtual Dialog* findSceneDialog(const std::string& name) = 0;
};

} // namespace kv
