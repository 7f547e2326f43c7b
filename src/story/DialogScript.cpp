/*
 * Exposes dialogs to Lua as a script class whose members receive the dialog by pointer. A script
 * holds a 64-bit handle; on access the policy from dialogHandles() turns it back into a live
 * dialog or null. Apart from classof, the members then pass that pointer through usable(), which
 * logs a missing dialog and makes the member give its fallback answer instead of touching the
 * object. Text arguments are brought into std::string form before they reach the dialog, and
 * nothing here owns or deletes one.
 */
#include "story/DialogScript.h"

#include "core/log/Logger.h"
#include "core/object/GameObjectLink.h"
#include "core/script/bind/ClassBuilder.h"
#include "story/Dialog.h"

#include <optional>
#include <string>

namespace kv {

namespace {

// Dialogs are reached through their repository links. A freed slot goes to
// the next object made, so the handle carries the dialog's serial in its high
// word as well: a dialog that is gone, or another one in its slot, reaches
// the members as null.
bind::HandlePolicy dialogHandles()
{
    // Both directions must agree on the layout: serial in the high 32 bits, link word in the low
    // 32.
    bind::HandlePolicy handles;
    handles.resolve = [](void*, uint64_t handle) -> void* {
        // For example, handle 0x0000000700000012 splits into serial 7 and link word 0x12.
        const auto serial = static_cast<uint32_t>(handle >> 32);
        GameObject* object = GameObjectLink(static_cast<uint32_t>(handle)).object();
        // The type has to be checked before the cast below, because a reused slot may hold an
        // object that is not a dialog.
        if (!object || object->type() != OBJECT_DIALOG)
            return nullptr;
        auto* dialog = static_cast<Dialog*>(object);
        // The link alone can't tell two dialogs of one slot apart: a handle with serial 7 that
        // finds a dialog with serial 9 answers null.
        return dialog->serial() == serial ? dialog : nullptr;
    };
    handles.toHandle = [](void*, void* object) -> uint64_t {
        // The pointer must be a non-null Dialog: void* carries no type to check, and the serial is
        // read at once.
        const auto* dialog = static_cast<Dialog*>(object);
        // The serial is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. Serial 7 with link word 0x12 gives 0x0000000700000012.
        return static_cast<uint64_t>(dialog->serial()) << 32 | GameObjectLink::fromObject(dialog).word();
    };
    // The null branch of usable() rests on this setting, which lets a member run with a null self
    // when resolve finds nothing.
    handles.goneAsNull = true;
    return handles;
}

// True when there is a dialog; otherwise the script is told.
bool usable(const Dialog* self)
{
    // Callers put this test first in a && or ?: expression, so the dialog call after it is skipped
    // for null.
    if (self)
        return true;
    logger().scriptError("Try to use null dialog object");
    return false;
}

// Building a std::string from a null pointer is undefined, so null text becomes "" here.
std::string dialogArgument(const char* text)
{
    return text ? text : "";
}

// A look text the script left out counts as "none".
std::string lookArgument(const std::optional<std::string>& look)
{
    // Only an absent look is replaced; an empty string from the script is passed on as "".
    return look ? *look : std::string("none");
}

// A handler name property: the Lua function the event `which` calls.
template <int32_t WHICH>
std::string handlerOf(const Dialog* self)
{
    // The event is a template argument, so each property gets a plain function of its own, with no
    // captured state.
    return usable(self) ? self->handler(WHICH) : std::string();
}

// A null name is stored as "", which stands for no handler; without a dialog the assignment is
// logged and dropped.
template <int32_t WHICH>
void setHandlerOf(Dialog* self, const char* name)
{
    if (usable(self))
        self->setHandler(WHICH, dialogArgument(name));
}

} // namespace

// The fallback answers overlap with real ones: phrase gives -1 for a gone dialog as well as for
// one never played, and false from play may mean either a gone or a busy dialog, so only the log
// tells them apart. The names alias and aim are each registered twice, with and without the look
// argument, and both forms end in the same Dialog method.
void registerDialogScript(lua_State* L)
{
    // Members in their fixed order. Every member takes its dialog by pointer:
    // a gone dialog (or a missing one) is an answer, not a script error.
    bind::ClassBuilder<Dialog>(L, "Dialog")
        .handles(dialogHandles())
        .method("classof", [](const Dialog*) { return std::string("Dialog"); }, "The class's name, \"Dialog\".")
        .property("phrase", [](const Dialog* self) { return usable(self) ? self->phraseIndex() : -1; },
                  "The phrase index: -1 never played, -2 finished, 0 about to load the first phrase, k playing "
                  "phrase k.")
        .method("play", [](Dialog* self, int32_t first) { return usable(self) && self->play(first); },
                "(first phrase, from 1): plays the label from that phrase; false while it plays.")
        .method("stop", [](Dialog* self) { return usable(self) && self->stop(); },
                "Cuts the phrase short and plays the label's \"#end\" phrase, or finishes; false when not "
                "playing or during a skip program or the end phrase.")
        .method("skip", [](Dialog* self) { return usable(self) && self->skip(); },
                "Cuts the phrase short and plays its skip program, then the next phrase; false during a skip "
                "program or the end phrase.")
        .method("isPlay", [](const Dialog* self) { return usable(self) && self->isPlaying(); },
                "Whether the dialog plays.")
        .method("alias",
                [](Dialog* self, const char* object, const char* alias, const std::optional<std::string>& look) {
                    // The arguments keep the script's order, object first and alias second; both
                    // are strings, so a swap would still compile.
                    return usable(self) && self->addAlias(dialogArgument(object), dialogArgument(alias),
                                                           lookArgument(look));
                },
                "(object, alias, look): alias stands for the scene's object of that name, looking as look says "
                "(\"none\", \"auto\" or an object whose head it looks at; nil counts as \"none\"). An alias "
                "already used keeps its object (logged) and takes the look.")
        .method("alias",
                [](Dialog* self, const char* object, const char* alias) {
                    // This form supplies the look itself, so leaving the argument out and passing
                    // nil lead to the same call.
                    return usable(self) && self->addAlias(dialogArgument(object), dialogArgument(alias), "none");
                },
                "(object, alias): as alias with the look \"none\".")
        .method("aim",
                [](Dialog* self, const char* actor, const std::optional<std::string>& look) {
                    // The result is false both when the dialog is gone and when aim() itself
                    // refuses.
                    return usable(self) && self->aim(dialogArgument(actor), lookArgument(look));
                },
                "(actor, look): the look of the model the actor (an alias or object name) stands for: \"none\", "
                "\"auto\" or an object whose head it looks at (nil counts as \"none\").")
        .method("aim",
                [](Dialog* self, const char* actor) {
                    return usable(self) && self->aim(dialogArgument(actor), "none");
                },
                "(actor): as aim with the look \"none\".")
        .property("onStarted", &handlerOf<DIALOG_ON_STARTED>, &setHandlerOf<DIALOG_ON_STARTED>,
                  "The global function called when the dialog starts, with its full name; \"\" for none.")
        .property("onFinished", &handlerOf<DIALOG_ON_FINISHED>, &setHandlerOf<DIALOG_ON_FINISHED>,
                  "The global function called when the dialog finishes, with its full name; \"\" for none.")
        .property("onPhraseStarted", &handlerOf<DIALOG_ON_PHRASE_STARTED>, &setHandlerOf<DIALOG_ON_PHRASE_STARTED>,
                  "The global function called when a phrase, skip program or end phrase starts, with the full "
                  "name; \"\" for none.")
        .property("onPhraseFinished", &handlerOf<DIALOG_ON_PHRASE_FINISHED>,
                  &setHandlerOf<DIALOG_ON_PHRASE_FINISHED>,
                  "The global function called when a program ends or is cut short, with the full name; \"\" for "
                  "none.")
        .property("onSubtitleStarted", &handlerOf<DIALOG_ON_SUBTITLE_STARTED>,
                  &setHandlerOf<DIALOG_ON_SUBTITLE_STARTED>,
                  "The global function called when a voice starts, with the full name, the voice's group and "
                  "name; \"\" for none.")
        .property("onSubtitleFinished", &handlerOf<DIALOG_ON_SUBTITLE_FINISHED>,
                  &setHandlerOf<DIALOG_ON_SUBTITLE_FINISHED>,
                  "The global function called when a voice ends or is stopped, with the full name, the voice's "
                  "group and name; \"\" for none.")
        .property(
            "dont_restore_camera", [](const Dialog* self) { return usable(self) && self->dontRestoreCamera(); },
            [](Dialog* self, bool on) {
                // A setter has no answer to give, so a gone dialog shows only in the log.
                if (usable(self))
                    self->setDontRestoreCamera(on);
            },
            "When true, the dialog's camera commands do not make it hand the camera back at its end.")
        .note("Made by dlg:create and dlg:createMain and owned by its scene: once deleted, or with its scene, "
              "every member logs \"Try to use null dialog object\" and answers false, -1 or \"\".");
}

} // namespace kv
