// The one text input box: a player types a line of text (a save name, a
// name in a puzzle) into a 2D item. A script starts an edit on an item and
// a script variable; while it runs the box takes the keyboard before
// anything else, inserts typed characters at a caret, and shows the text
// with a "|" at the caret by writing it into the variable and letting the
// item take its text from there. RETURN finishes (after an optional script
// check), Esc puts the start text back; both queue the script's `onFinish`.
//
// Detached: no item, no variable, `enabled` false. Editing: `enabled`, an
// item and a variable. An item or variable that goes away while editing is
// noticed at the next display, finish or cancel, and ends the edit as a
// cancel does (`onFinish` queued once), so the keyboard is never held by a
// box with nothing to edit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class ScriptVariable;
class StillFrameData;
class StillFrameScriptDataItem;

class UnicodeInputBox {
public:
    // Characters the text holds at most.
    static constexpr int32_t TEXT_LIMIT = 1023;
    // Characters of the target item's name kept.
    static constexpr size_t NAME_LIMIT = 127;
    // The label of the queued `onFinish` event in the log.
    static constexpr const char* EVENT_SOURCE = "UnicodeInputBox";

    UnicodeInputBox() = default;

    // The layer whose items are edited (its host runs the script calls);
    // none before the layer is made and after it is released.
    void setLayer(StillFrameData* layer) { layer_ = layer; }

    // Starts an edit of `item`'s text through `variable`, from its value or
    // from nothing. True, changing nothing, while an edit runs; false
    // (logged as a script error) without an item or a variable.
    bool edit(StillFrameScriptDataItem* item, ScriptVariable* variable, bool startEmpty);
    // Finishes the edit (RETURN): the text without the caret goes into the
    // variable. A validation function that does not answer true keeps the
    // edit going (false).
    bool apply();
    // Cancels the edit (Esc): the start text goes back into the variable.
    // Always false.
    bool cancel();
    // Sets the text (at most TEXT_LIMIT characters, then cut at
    // `max_length`) and shows it in the item, with the caret while editing.
    void show(std::u16string_view text);

    // True when the box took the key: while editing every key but the first
    // four mouse buttons.
    bool onKey(int32_t key, bool pressed);
    // True when the typed character went into the text.
    bool onChar(char16_t character);

    void caretLeft();
    void caretRight();
    void caretHome();
    void caretEnd();
    void deleteForward();
    void deleteBack();

    const std::u16string& text() const { return text_; }
    const std::u16string& startText() const { return start_; }
    int32_t caret() const { return caret_; }
    // Empty when detached.
    const std::string& targetName() const { return target_; }

    // Script-visible settings. A `maxLength` below 0 or above TEXT_LIMIT
    // becomes TEXT_LIMIT at the next display.
    int32_t maxLength = -1;
    // Bytes whose codes typed characters may not have (a byte above 127
    // never matches).
    std::string disableSymbol;
    bool enabled = false;
    // Global Lua functions: called (queued) when an edit ends, and asked
    // before it finishes; empty for none.
    std::string onFinish;
    std::string onValidateText;
    // Kept for scripts; the item's own text settings apply.
    std::string font = "console";

private:
    // The target item, or null (logged by the lookup) when it is gone.
    StillFrameScriptDataItem* targetItem() const;
    ScriptVariable* destination() const;
    // Ends an edit whose item or variable went away (the caller logged
    // which): detaches, and when an edit ran ends it as a cancel does.
    void lostTarget();
    // Each step words a lost item its own way.
    enum class LostItemWording { SHOWING, APPLYING, CANCELLING };
    // Both the item and the variable of the edit, or false after logging
    // which is gone and letting go.
    bool reachTargets(LostItemWording wording, StillFrameScriptDataItem*& item, ScriptVariable*& variable);
    // Clears `enabled` and queues `onFinish` when an edit ran.
    void finish(const char* logged);
    // Writes `shown` into the variable and lets the item show it.
    void display(StillFrameScriptDataItem& item, ScriptVariable& variable, std::u16string_view shown);
    void detach();
    bool refused(char16_t character) const;

    StillFrameData* layer_ = nullptr;
    std::string target_;
    std::u16string text_;
    std::u16string start_;
    // The variable by its script handle, so a variable freed while editing
    // is noticed instead of written.
    uint64_t variable_ = 0;
    int32_t caret_ = 0;
};

} // namespace kv
