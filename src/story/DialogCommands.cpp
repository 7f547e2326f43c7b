#include "story/DialogCommands.h"

#include "core/time/CurrentTime.h"

namespace kv {

int32_t DialogCommands::resolveObject(DialogCommandScope& dialog, const DialogCommand& command)
{
    if (command.object.empty() || host_.stillframe())
        return 0;
    return dialog.findOrAddAlias(command.object, true);
}

bool DialogCommands::execute(DialogCommandScope&, const DialogCommandPhrase&, DialogCommand& command,
    const CurrentTime&, bool)
{
    command.kind = DIALOG_COMMAND_DONE;
    return true;
}

void DialogCommands::checkCompletion(DialogCommandScope&, const DialogCommandPhrase&, DialogCommand&,
    const CurrentTime&, bool)
{
}

bool DialogCommands::runDue(DialogCommandScope&, const DialogCommandPhrase&, std::vector<DialogCommand>&,
    const CurrentTime&)
{
    return false;
}

void DialogCommands::stopAll(DialogCommandScope&, const DialogCommandPhrase&, std::vector<DialogCommand>&,
    const CurrentTime&)
{
}

} // namespace kv
