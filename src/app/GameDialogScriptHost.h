// What the scripts' dialog classes ask of the game: the dialogs of the
// current scene, made, found and deleted by the scene.
#pragma once

#include "story/DialogScriptHost.h"

namespace kv {

class GameCommands;

class GameDialogScriptHost final : public DialogScriptHost {
public:
    explicit GameDialogScriptHost(GameCommands& commands) : commands_(commands) {}

    bool hasScene() const override;
    int32_t sceneDialogCount() const override;
    std::string sceneDialogName(int32_t index) override;
    Dialog* createSceneDialog(const std::string& request, bool main) override;
    bool deleteSceneDialog(const std::string& name) override;
    Dialog* findSceneDialog(const std::string& name) override;

private:
    GameCommands& commands_;
};

} // namespace kv
