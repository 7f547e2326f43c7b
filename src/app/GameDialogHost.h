// What the scenes' dialogs ask of the game: the script queue their events
// go to, the clocks, the current scene's particle effects and models their
// aliases stand for, and the poses their look targets name. The commands of
// their phrases act through the command host given.
#pragma once

#include "story/DialogCommands.h"
#include "story/DialogHost.h"

namespace kv {

class GameCommands;
class ScriptEngine;
class TimeCore;

class GameDialogHost final : public DialogHost {
public:
    GameDialogHost(GameCommands& commands, ScriptEngine& scripts, const TimeCore& clocks,
        DialogCommandHost& commandHost);

    DialogCommands& commands() override { return dialogCommands_; }
    void postEvent(const char* label, ScriptEvent& event) override;
    CurrentTime currentTime() override;
    int32_t findParticle(const std::string& name) override;
    int32_t findModel(const std::string& name, bool report) override;
    std::optional<float> interestDistance(int32_t link) override;
    bool bonePose(const std::string& object, const std::string& bone, PoseMatrix& out) override;

private:
    GameCommands& commands_;
    ScriptEngine& scripts_;
    const TimeCore& clocks_;
    DialogCommands dialogCommands_;
};

} // namespace kv
