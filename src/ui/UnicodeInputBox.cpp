/*
 * Runs a one-line text edit from its start to a finish, a cancel or the loss of its target. `edit`
 * remembers the item by name and the variable by handle, and both are looked up again for each
 * display. Key and character handlers change the caret or a copy of the text and hand the result
 * to `show`, which enforces the limits and draws the caret. An edit ended by any of these routes
 * passes through `detach` and then `finish`, which clears `enabled` and queues the script's event.
 */
#include "ui/UnicodeInputBox.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameItemText.h"
#include "ui/StillFrameScriptDataItem.h"

#include <algorithm>

namespace kv {
namespace {

// Engine key codes the box answers.
constexpr int32_t KEY_MBTN0 = 6;
// `onKey` tests the mouse buttons as one range, 6 to 9, so these two must stay the lowest and
// highest of them.
constexpr int32_t KEY_MBTN3 = 9;
constexpr int32_t KEY_ESCAPE = 102;
constexpr int32_t KEY_LEFT = 120;
constexpr int32_t KEY_RIGHT = 121;
constexpr int32_t KEY_DELETE = 124;
constexpr int32_t KEY_HOME = 125;
constexpr int32_t KEY_END = 126;
constexpr int32_t KEY_RETURN = 133;
constexpr int32_t KEY_BACKSPACE = 134;

// Goes only into the copy made for display, never into `text_`, so a "|" the player types is kept
// as ordinary text.
constexpr char16_t CARET_MARK = u'|';

// A negative count becomes 0; cast directly, -1 would wrap to the largest size_t and lift the
// limit it stands for.
size_t length(int32_t count)
{
    return static_cast<size_t>(std::max(count, 0));
}

} // namespace

bool UnicodeInputBox::edit(StillFrameScriptDataItem* item, ScriptVariable* variable, bool startEmpty)
{
    if (enabled)
        return true;
    // Cleared before the checks, so after a refused start `destination` gives null instead of an
    // earlier variable.
    variable_ = 0;
    if (!variable)
        return logger().scriptError("Unicode Input box receive a NULL ptr to destination variable.");
    if (!item)
        return logger().scriptError("Unicode Input box receive a NULL ptr to stillframe.");
    variable_ = variable->scriptHandle();
    // Only the name is kept: `targetItem` asks the layer for it at each use, so no item pointer is
    // held after this call.
    target_ = item->name().substr(0, NAME_LIMIT);
    text_.clear();
    if (!startEmpty)
        text_ = variable->asWideText().substr(0, length(TEXT_LIMIT));
    // Taken after the cut and after `startEmpty`, so a cancel restores exactly what the edit began
    // with: an empty text if it started empty, not the variable's earlier value.
    start_ = text_;
    caret_ = static_cast<int32_t>(text_.size());
    // Must be set before `show`, which draws the caret only while an edit runs.
    enabled = true;
    // `show` takes a view and replaces `text_`, so it is given a copy; the caret methods do the
    // same.
    const std::u16string first = text_;
    show(first);
    return true;
}

// Stores the text first and looks for the targets afterwards, so `text_` is already cut to the
// limits even when nothing can be shown. With `maxLength` 10, a text of 12 characters is stored as
// its first 10.
void UnicodeInputBox::show(std::u16string_view text)
{
    text_ = std::u16string(text.substr(0, std::min(text.size(), length(TEXT_LIMIT))));
    // 0 is a valid limit and leaves no room for text; only values outside 0 to 1023 are replaced.
    if (maxLength < 0 || maxLength > TEXT_LIMIT)
        maxLength = TEXT_LIMIT;
    if (text_.size() > length(maxLength))
        text_.resize(length(maxLength));
    // A detached box just keeps the text. Going on would log a lost item although none was set.
    if (target_.empty())
        return;
    StillFrameScriptDataItem* item = nullptr;
    ScriptVariable* variable = nullptr;
    if (!reachTargets(LostItemWording::SHOWING, item, variable))
        return;
    if (!enabled)
        return display(*item, *variable, text_);
    std::u16string shown = text_;
    const int32_t size = static_cast<int32_t>(text_.size());
    // A caret beyond the text lands before its last character: if the text shrinks from 8 to 5
    // with the caret at 8, it becomes 4. With an empty text it becomes -1, which the next test
    // turns into 0, and this display has no mark.
    if (caret_ > size)
        caret_ = size - 1;
    if (caret_ < 0) {
        caret_ = 0;
    } else {
        shown.insert(length(caret_), 1, CARET_MARK);
        if (shown.size() > length(maxLength) + 1)
            shown.pop_back();
    }
    display(*item, *variable, shown);
}

// Both pointers may be used only after true. On false the edit has already been ended by
// `lostTarget`, so callers just return. The item is checked first, so if both are gone only the
// item is logged.
bool UnicodeInputBox::reachTargets(LostItemWording wording, StillFrameScriptDataItem*& item,
    ScriptVariable*& variable)
{
    item = targetItem();
    if (!item) {
        // Points into `target_`, which `lostTarget` clears, so the message has to be logged before
        // that call.
        const char* name = target_.c_str();
        switch (wording) {
        case LostItemWording::SHOWING:
            logger().error("Unicode Input Box pointed to deleted sf [%s]. Exit from input box before releasing", name);
            break;
        case LostItemWording::APPLYING:
            logger().error(
                "Unicode Input Box pointed to deleted sf [%s]. Exit from UnicodeInputBox before releasing", name);
            break;
        case LostItemWording::CANCELLING:
            logger().error("Input Box pointed to deleted sf [%s]. Exit from input box before releasing", name);
            break;
        }
        lostTarget();
        return false;
    }
    variable = destination();
    if (!variable) {
        logger().error("Unicode Input Box pointed to NULL variable");
        lostTarget();
        return false;
    }
    return true;
}

bool UnicodeInputBox::apply()
{
    // The script runs before the targets are looked up, so an item or variable it removes is
    // noticed below. Without a host the function cannot be asked, and that counts as a refusal.
    // Meanwhile the variable still holds the last text displayed; the one without the caret is
    // written only after the check passes.
    if (!onValidateText.empty()) {
        StillFrameHost* host = layer_ ? layer_->host() : nullptr;
        if (!host || !host->callScriptTest(onValidateText.c_str())) {
            logger().info("Script validation failed for current Unicode Edit text value");
            return false;
        }
    }
    StillFrameScriptDataItem* item = nullptr;
    ScriptVariable* variable = nullptr;
    if (!reachTargets(LostItemWording::APPLYING, item, variable))
        return false;
    display(*item, *variable, text_);
    detach();
    finish("Unicode Edit finished");
    return true;
}

bool UnicodeInputBox::cancel()
{
    StillFrameScriptDataItem* item = nullptr;
    ScriptVariable* variable = nullptr;
    if (!reachTargets(LostItemWording::CANCELLING, item, variable))
        return false;
    // The text itself is reset too, so `text()` agrees with what the variable and item get back.
    text_ = start_;
    display(*item, *variable, text_);
    detach();
    finish("Unicode Edit canceled");
    return false;
}

// Only presses act, but releases are taken as well, so other users of the keyboard see neither
// half of a keystroke. A key counts as taken even when it does nothing or ends the edit.
bool UnicodeInputBox::onKey(int32_t key, bool pressed)
{
    if (!enabled || (key >= KEY_MBTN0 && key <= KEY_MBTN3))
        return false;
    if (pressed) {
        switch (key) {
        case KEY_RETURN: (void)apply(); break;
        case KEY_ESCAPE: (void)cancel(); break;
        case KEY_LEFT: caretLeft(); break;
        case KEY_RIGHT: caretRight(); break;
        case KEY_HOME: caretHome(); break;
        case KEY_END: caretEnd(); break;
        case KEY_BACKSPACE: deleteBack(); break;
        case KEY_DELETE: deleteForward(); break;
        default: break;
        }
    }
    return true;
}

bool UnicodeInputBox::onChar(char16_t character)
{
    if (!enabled || refused(character))
        return false;
    // A script may have changed the limit since the last display.
    if (maxLength < 0 || maxLength > TEXT_LIMIT)
        maxLength = TEXT_LIMIT;
    // The caret moves first, so that `show` puts the mark behind the new character: "abc" with the
    // caret at 1 and "x" typed gives "axbc", caret 2, shown as "ax|bc".
    const int32_t at = std::clamp(caret_, 0, static_cast<int32_t>(text_.size()));
    caret_ = at + 1;
    // At the end of a full text the character is dropped but still counts as taken. Inside a full
    // text it pushes the last one out: with limit 5, "abcde" and the caret at 2, typing "x" leaves
    // "abxcd".
    if (caret_ > maxLength) {
        caret_ = maxLength;
        const std::u16string same = text_;
        show(same);
        return true;
    }
    // The text may be full: show cuts the longer copy, so nothing is ever
    // written past the limit.
    std::u16string longer = text_;
    longer.insert(length(at), 1, character);
    show(longer);
    return true;
}

void UnicodeInputBox::caretLeft()
{
    if (caret_ > 0)
        --caret_;
    const std::u16string same = text_;
    show(same);
}

void UnicodeInputBox::caretRight()
{
    if (caret_ < static_cast<int32_t>(text_.size()))
        ++caret_;
    const std::u16string same = text_;
    show(same);
}

void UnicodeInputBox::caretHome()
{
    caret_ = 0;
    const std::u16string same = text_;
    show(same);
}

void UnicodeInputBox::caretEnd()
{
    caret_ = static_cast<int32_t>(text_.size());
    const std::u16string same = text_;
    show(same);
}

// The caret stays while the text closes up: "abc" with the caret at 1 becomes "ac". At the end
// nothing is removed, but the text is shown again.
void UnicodeInputBox::deleteForward()
{
    std::u16string shorter = text_;
    if (!shorter.empty() && caret_ >= 0 && caret_ < static_cast<int32_t>(shorter.size()))
        shorter.erase(length(caret_), 1);
    show(shorter);
}

void UnicodeInputBox::deleteBack()
{
    std::u16string shorter = text_;
    if (!shorter.empty() && caret_ > 0 && caret_ <= static_cast<int32_t>(shorter.size())) {
        // Moved first, so it is the index of the character to erase: "abc" with the caret at 2
        // loses "b" and the caret ends at 1.
        --caret_;
        shorter.erase(length(caret_), 1);
    }
    show(shorter);
}

StillFrameScriptDataItem* UnicodeInputBox::targetItem() const
{
    if (!layer_ || target_.empty())
        return nullptr;
    return layer_->get(target_.c_str());
}

ScriptVariable* UnicodeInputBox::destination() const
{
    return variable_ != 0 ? ScriptVariable::fromScriptHandle(variable_) : nullptr;
}

void UnicodeInputBox::lostTarget()
{
    detach();
    finish("Unicode Edit canceled");
}

void UnicodeInputBox::finish(const char* logged)
{
    // Lets one edit queue its event at most once, and makes `apply` or `cancel` on a detached box
    // end without an event.
    if (!enabled)
        return;
    enabled = false;
    StillFrameHost* host = layer_ ? layer_->host() : nullptr;
    if (host && !onFinish.empty())
        host->addScriptEvent(onFinish.c_str(), EVENT_SOURCE);
    logger().systemInfo("%s", logged);
}

void UnicodeInputBox::display(StillFrameScriptDataItem& item, ScriptVariable& variable, std::u16string_view shown)
{
    // The item takes its text from the variable, so the variable must be written first.
    variable.setWideText(shown);
    // Size -1 and no font: the item keeps its own.
    (void)item.text.setTextFromVariable(item, layerFonts(layer_), &variable, -1.0f, nullptr);
}

// Leaves the text, start text and caret alone, so `text()` still answers after the edit has ended.
void UnicodeInputBox::detach()
{
    target_.clear();
    variable_ = 0;
}

bool UnicodeInputBox::refused(char16_t character) const
{
    // Control codes such as tab (9) or carriage return (13) never enter the text; editing keys act
    // through `onKey` instead.
    if (character < 32)
        return true;
    for (const char symbol : disableSymbol) {
        // A byte is a signed value: one above 127 never matches a code.
        const int32_t code = static_cast<int32_t>(static_cast<signed char>(symbol));
        if (code == static_cast<int32_t>(character))
            return true;
    }
    return false;
}

} // namespace kv
