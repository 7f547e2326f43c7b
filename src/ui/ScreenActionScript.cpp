/*
 * Gives scripts access to the screens of the current scene and to the actions on them. The scene's
 * instance is fetched from the host on each call, and the selected action is kept only as a name
 * in layer_, so the lookups run again every time instead of relying on stored pointers. Work on
 * the list of screens goes through data(), work on actions through the instance's selected screen
 * and then either layer_ or a name passed in. Indexes taken from scripts start at 1. Failures come
 * back as false, a number such as -1 or 0, or a placeholder string, usually with a logged error.
 */
#include "ui/ScreenActionScript.h"

#include "core/log/Logger.h"
#include "ui/ActionScreen.h"
#include "ui/SceneActionData.h"
#include "ui/SceneActionDataManager.h"
#include "ui/SceneActionInstance.h"

#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr const char* NO_SCREEN = "Can't access to current screen: Select screen first";
constexpr const char* NO_ACTION = "Select action first";

// Compares only the 127 characters a stored name can hold, so a longer name equals its own cut
// form.
bool sameName(const char* a, const char* b)
{
    return std::strncmp(a, b, NAME_CAPACITY - 1) == 0;
}

// Takes the screen at `index` out of the data; the others keep their order.
ActionScreen takeScreen(KvSceneActionData& data, int32_t index)
{
    // Removal is done by rebuilding: the screens are moved out, the data is cleared, and all but
    // the taken one are inserted again. Pointers and indexes into the data obtained earlier must
    // not be used afterwards.
    std::vector<ActionScreen> kept;
    kept.reserve(static_cast<size_t>(data.screenCount()));
    ActionScreen taken;
    for (int32_t i = 0; i < data.screenCount(); ++i) {
        if (i == index)
            taken = std::move(data.screen(i));
        else
            kept.push_back(std::move(data.screen(i)));
    }
    // Must follow the loop, since a screen not yet moved out would be lost here.
    data.clear();
    for (ActionScreen& screen : kept)
        (void)data.insertScreen(std::move(screen));
    return taken;
}

// Takes 0 for red and 1 for green; every other value gives blue, so no index is rejected.
float component(const ScreenAction& action, int32_t which)
{
    return which == 0 ? action.red : which == 1 ? action.green : action.blue;
}

} // namespace

// Goes to the manager directly instead of through the instance's data(), which would log its own
// error; callers add a message naming their operation or stay silent. A non-null result also
// proves that the host has an instance.
KvSceneActionData* ScreenActionScript::data()
{
    SceneActionInstance* const instance = host_.sceneActions();
    ResourceEntry* const resource = instance ? instance->resource() : nullptr;
    return resource ? SceneActionDataManager::loadedData(*resource) : nullptr;
}

// The caller supplies the message so that the log can name the script function that failed. A
// selected screen that has vanished from the data is logged by currentScreen() as well.
ActionScreen* ScreenActionScript::screenOrReport(const char* message)
{
    SceneActionInstance* const instance = host_.sceneActions();
    ActionScreen* const screen = instance ? instance->currentScreen() : nullptr;
    if (!screen)
        logger().error("%s", message);
    return screen;
}

// A missing scene, an empty layer_, an unavailable screen and an unknown action name all end in
// the same NO_ACTION message. The pointer leads into the screen's own array, so do not keep it
// across an insertion or removal of actions.
ScreenAction* ScreenActionScript::currentAction()
{
    SceneActionInstance* const instance = host_.sceneActions();
    ActionScreen* const screen = instance && layer_[0] ? instance->currentScreen() : nullptr;
    const int32_t index = screen ? screen->findAction(layer_) : -1;
    if (index < 0) {
        logger().error("%s", NO_ACTION);
        return nullptr;
    }
    return &screen->action(index);
}

// Looks on the selected screen but ignores layer_, so scripts can reach any action there without
// changing the selected one.
ScreenAction* ScreenActionScript::namedAction(const char* name)
{
    ActionScreen* const screen = screenOrReport(NO_SCREEN);
    if (!screen)
        return nullptr;
    const int32_t index = screen->findAction(name);
    if (index < 0) {
        // A null name is replaced because passing null for %s is undefined.
        logger().error("Can't find action [%s]", name ? name : "");
        return nullptr;
    }
    return &screen->action(index);
}

// An empty string means either that there is no scene or that no screen is selected.
std::string ScreenActionScript::screen()
{
    SceneActionInstance* const instance = host_.sceneActions();
    return instance ? instance->selectedScreen() : "";
}

void ScreenActionScript::setScreen(const char* name)
{
    (void)host_.selectActionsScreen(name);
}

// Here -1 means there is no data, while 0 is a loaded scene without screens.
int32_t ScreenActionScript::screenCount()
{
    const KvSceneActionData* const screens = data();
    return screens ? screens->screenCount() : -1;
}

std::string ScreenActionScript::screenName(int32_t index)
{
    const KvSceneActionData* const screens = data();
    if (!screens) {
        logger().error("s_getScreenName:Can't operate with screens: load scene first");
        return "INVALID";
    }
    // Script index 1 is screen(0), so both 0 and screenCount() + 1 are refused.
    if (index < 1 || index > screens->screenCount()) {
        logger().error("Fail get screen name: Invalid screen index %i", index);
        return "INVALID_INDEX";
    }
    return screens->screen(index - 1).name;
}

// Missing data counts as "no such screen" and logs nothing here, so a script can probe before a
// scene is loaded.
bool ScreenActionScript::screenTest(const char* name)
{
    const KvSceneActionData* const screens = data();
    return screens && screens->findScreen(name) >= 0;
}

bool ScreenActionScript::screenRename(const char* name)
{
    KvSceneActionData* const screens = data();
    if (!screens)
        return logger().error("s_changeScreenName:Can't operate with screens: load scene first");
    // The dereference relies on data() having returned non-null, which needs an instance from the
    // same host.
    SceneActionInstance& instance = *host_.sceneActions();
    // currentScreen() is asked first so that an empty or outdated selection gives -1 and the index
    // below is valid.
    const int32_t index = instance.currentScreen() ? screens->findScreen(instance.selectedScreen()) : -1;
    if (index < 0)
        return logger().error("s_changeScreenName: Can't rename screen: Select screen first");
    // Comes before the duplicate test, which would otherwise find the screen itself and report its
    // own name as used.
    if (sameName(screens->screen(index).name, name ? name : ""))
        return true;
    if (!name || !*name)
        return logger().error("s_changeScreenName: Can't rename screen: empty name");
    if (screens->findScreen(name) >= 0)
        return logger().error("can't rename screen: name already used");
    // The screen is taken out and inserted again under its new name instead of being edited in
    // place, so its index may change, and the old one is invalid from here on.
    ActionScreen renamed = takeScreen(*screens, index);
    copyString128(renamed.name, name);
    (void)screens->insertScreen(std::move(renamed));
    // The selection is a name, so it has to follow the rename or currentScreen() would find
    // nothing. Setting it directly avoids onScreenSwitch, as the same screen stays selected.
    instance.setSelectedName(name);
    return true;
}

// The new screen is not selected; a script has to do that itself before it adds actions to it.
bool ScreenActionScript::screenAdd(const char* name)
{
    KvSceneActionData* const screens = data();
    if (!screens)
        return logger().error("s_addScreen: Can't operate with screens: load scene first");
    if (!name || !*name)
        return logger().error("s_addScreen: can't add new screen: empty name");
    if (screens->findScreen(name) >= 0)
        return logger().error("s_addScreen: can't add new screen: name already used");
    return screens->addScreen(name) >= 0;
}

// Removes the selected screen, then clears the selection with a null name, which does not call
// onScreenSwitch. Without that the instance would keep naming a deleted screen.
bool ScreenActionScript::screenDel()
{
    KvSceneActionData* const screens = data();
    if (!screens)
        return logger().error("s_delScreen: Can't operate with screens: load scene first");
    SceneActionInstance& instance = *host_.sceneActions();
    if (!instance.selectedScreen()[0])
        return logger().error("s_delScreen: Can't delete screen: Select screen first");
    // Looked up directly instead of through currentScreen(), so a selected name that the data
    // lacks gets its own message here.
    const int32_t index = screens->findScreen(instance.selectedScreen());
    if (index < 0)
        return logger().error("PANIC: STRUCTURE BROKEN");
    (void)takeScreen(*screens, index);
    (void)instance.selectScreen(nullptr);
    return true;
}

float ScreenActionScript::screenValue(int32_t index, bool y)
{
    const KvSceneActionData* const screens = data();
    const std::string name = screenName(index);
    float origin[2] = {0.0f, 0.0f};
    // The range is tested again although screenName() has already logged a bad index: it then
    // returned a placeholder, which must not reach the host as a screen name. A result of 0 can be
    // a failure as well as a real origin.
    if (!screens || index < 1 || index > screens->screenCount() ||
        !host_.screenSpriteOrigin(name.c_str(), origin[0], origin[1]))
        return 0.0f;
    return origin[y ? 1 : 0];
}

float ScreenActionScript::screenX(int32_t index)
{
    return screenValue(index, false);
}

float ScreenActionScript::screenY(int32_t index)
{
    return screenValue(index, true);
}

void ScreenActionScript::showScreen(bool show)
{
    (void)host_.showActionsScreen(show);
}

void ScreenActionScript::setLayer(const char* name)
{
    // Logged before the copy, while layer_ still holds the previous name.
    logger().info("Select screen %s action from %s to %s", screen().c_str(), layer_, name ? name : "");
    // The name is stored without checking that such an action exists; a wrong one is noticed only
    // when a later call looks it up.
    copyString128(layer_, listNameView(name));
}

// Repeats the lookup of currentAction() without its error, so having no action selected simply
// reads as 0, the same as a hidden grid.
int32_t ScreenActionScript::layerVisible()
{
    SceneActionInstance* const instance = host_.sceneActions();
    const ActionScreen* const screen = instance && layer_[0] ? instance->currentScreen() : nullptr;
    const int32_t index = screen ? screen->findAction(layer_) : -1;
    return index >= 0 && (screen->action(index).flags & ScreenAction::FLAG_GRID_HIDDEN) == 0 ? 1 : 0;
}

void ScreenActionScript::setLayerVisible(bool visible)
{
    SceneActionInstance* const instance = host_.sceneActions();
    ActionScreen* const screen = instance && layer_[0] ? instance->currentScreen() : nullptr;
    const int32_t index = screen ? screen->findAction(layer_) : -1;
    if (index < 0) {
        logger().error("To change action visibility select action first");
        return;
    }
    ScreenAction& action = screen->action(index);
    // The bit means hidden, so showing clears it; the other flag bits are kept.
    if (visible)
        action.flags &= ~ScreenAction::FLAG_GRID_HIDDEN;
    else
        action.flags |= ScreenAction::FLAG_GRID_HIDDEN;
    logger().info("%s screen action grid [%s]", visible ? "Show" : "Hide", action.name);
}

// Returns -1 without a usable screen, and 0 for a screen that has no actions.
int32_t ScreenActionScript::layerCount()
{
    const ActionScreen* const screen = screenOrReport(NO_SCREEN);
    return screen ? screen->actionCount() : -1;
}

std::string ScreenActionScript::layerName(int32_t index)
{
    const ActionScreen* const screen = screenOrReport(NO_SCREEN);
    if (!screen)
        return "INVALID";
    // On a screen without actions every index is refused, and the log shows the range as 1..0.
    if (index < 1 || index > screen->actionCount()) {
        logger().error("Invalid action index %i (1..%i)", index, screen->actionCount());
        return "INVALID_INDEX";
    }
    return screen->action(index - 1).name;
}

std::string ScreenActionScript::layerSortedName(int32_t index)
{
    const ActionScreen* const screen = screenOrReport(NO_SCREEN);
    if (!screen)
        return "INVALID";
    if (index < 1 || index > screen->actionCount()) {
        logger().error("Invalid action index %i (1..%i)", index, screen->actionCount());
        return "INVALID_INDEX";
    }
    // A stable exchange sort by descending order: equal orders keep their
    // name order.
    std::vector<int32_t> sorted(static_cast<size_t>(screen->actionCount()));
    // Positions are sorted instead of the 6,300-byte records, so the screen's own sequence stays
    // untouched. With orders 5, 9, 9 the positions 0, 1, 2 become 1, 2, 0: script index 1 names
    // the second action and index 3 the first.
    std::iota(sorted.begin(), sorted.end(), 0);
    // The bounds add 1 on the left instead of subtracting it from the unsigned size. Each pass
    // sinks the lowest remaining order to the end, and the strict comparison below never swaps
    // equals.
    for (size_t pass = 0; pass + 1 < sorted.size(); ++pass)
        for (size_t i = 0; i + 1 < sorted.size() - pass; ++i)
            if (screen->action(sorted[i]).order < screen->action(sorted[i + 1]).order)
                std::swap(sorted[i], sorted[i + 1]);
    return screen->action(sorted[static_cast<size_t>(index - 1)]).name;
}

// Unlike screenTest(), this logs an error when no screen is selected.
bool ScreenActionScript::layerTest(const char* name)
{
    const ActionScreen* const screen = screenOrReport(NO_SCREEN);
    return screen && screen->findAction(name) >= 0;
}

bool ScreenActionScript::layerRename(const char* name)
{
    const char* const wanted = name ? name : "";
    // The unchanged name succeeds before a screen is even asked for; with nothing selected, a null
    // or empty name succeeds too.
    if (sameName(layer_, wanted))
        return true;
    ActionScreen* const screen = screenOrReport(NO_SCREEN);
    if (!screen)
        return false;
    if (!*wanted)
        return logger().error("Can't rename action [%s] to [%s]: Empty name", layer_, wanted);
    if (screen->findAction(wanted) >= 0)
        return logger().error("Can't rename action [%s] to [%s]: Name already used", layer_, wanted);
    const int32_t index = screen->findAction(layer_);
    if (index < 0)
        return logger().error("s_changeActionName: Can't get current action data");
    // Copied by value because removeAction() takes the original out of the array. The copy keeps
    // order, colour, grid and flags, and only its name changes.
    ScreenAction renamed = screen->action(index);
    copyString128(renamed.name, wanted);
    (void)screen->removeAction(index);
    (void)screen->insertAction(renamed);
    // layer_ must follow the rename, or the next call would search for the old name and report
    // that no action is selected.
    copyString128(layer_, wanted);
    return true;
}

bool ScreenActionScript::layerAdd(const char* name)
{
    ActionScreen* const screen = screenOrReport("s_addAction: Can't access to current screen: Select screen first");
    if (!screen)
        return false;
    if (!name || !*name)
        return logger().error("s_addAction: can't add new action: empty name");
    if (screen->findAction(name) >= 0)
        return logger().error("s_addAction: can't add new screen: name already used");
    ScreenAction added(name);
    // The count before insertion picks the colour, so the first action gets entry 0 and the
    // seventeenth, with a count of 16, starts the palette again.
    const uint32_t colour = PALETTE[screen->actionCount() % 16];
    // The palette packs red, green and blue into 8 bits each, with blue lowest: 0xFF8000 would
    // give 1.0, 128 / 255 or about 0.502, and 0.0.
    added.red = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    added.green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    added.blue = static_cast<float>(colour & 0xFF) / 255.0f;
    return screen->insertAction(added) >= 0;
}

bool ScreenActionScript::layerDel()
{
    ActionScreen* const screen = screenOrReport("s_delAction: Can't delete action: Select screen first");
    if (!screen)
        return false;
    if (!layer_[0])
        return logger().error("s_delAction: select action before delete");
    const int32_t index = screen->findAction(layer_);
    if (index < 0)
        return logger().error("s_delAction: current action NOT FOUND");
    (void)screen->removeAction(index);
    // Clears the selection so that later calls report a missing action instead of searching for
    // the deleted name.
    layer_[0] = '\0';
    return true;
}

int32_t ScreenActionScript::layerGetOrder()
{
    const ScreenAction* const action = currentAction();
    return action ? action->order : -1;
}

bool ScreenActionScript::layerSetOrder(int32_t order)
{
    if (order < 0)
        return logger().error("Can't set negative action order value");
    ScreenAction* const action = currentAction();
    if (!action)
        return false;
    // Setting the order it already has succeeds at once, without comparing it with the other
    // actions.
    if (action->order == order)
        return true;
    const ActionScreen* const screen = screenOrReport(NO_SCREEN);
    if (!screen)
        return false;
    // Refuses an order another action holds, and the message names that action. The action itself
    // is recognised by its address, which works because both pointers lead into the same screen.
    for (int32_t i = 0; i < screen->actionCount(); ++i)
        if (&screen->action(i) != action && screen->action(i).order == order)
            return logger().error("Can't set action [%s] order to [%i], already used by action [%s]", action->name,
                order, screen->action(i).name);
    action->order = order;
    return true;
}

int32_t ScreenActionScript::layerGetX()
{
    const ScreenAction* const action = currentAction();
    return action ? action->help.x : -1;
}

int32_t ScreenActionScript::layerGetY()
{
    const ScreenAction* const action = currentAction();
    return action ? action->help.y : -1;
}

bool ScreenActionScript::layerSetXY(int32_t x, int32_t y)
{
    if (x < 0 || x > 1024 || y < 0 || y > 1024)
        return logger().error("s_setActionHelpXY: Invalid x,y values: Out of bounds");
    ScreenAction* const action = currentAction();
    if (!action)
        return false;
    action->help = ScreenActionPoint{x, y};
    return true;
}

bool ScreenActionScript::layerSet(int32_t x, int32_t y, bool set)
{
    // setCell() silently ignores cells off the grid, so the test is made here to give the script
    // an error and false. The arguments are cells, not screen units: cell (10, 5) covers x 40 to
    // 43 and y 20 to 23.
    if (!ScreenAction::onGrid(x, y))
        return logger().error("s_setActionValue: Invalid x,y values: Out of bounds");
    ScreenAction* const action = currentAction();
    if (!action)
        return false;
    action->setCell(x, y, set);
    return true;
}

bool ScreenActionScript::layerSetColor(float r, float g, float b)
{
    ScreenAction* const action = currentAction();
    if (!action)
        return false;
    // The components are stored as given, without clamping to the 0 to 1 range that layerAdd()
    // produces.
    action->red = r;
    action->green = g;
    action->blue = b;
    return true;
}

float ScreenActionScript::layerGetColor(int32_t which)
{
    const ScreenAction* const action = currentAction();
    // -1.0 marks a missing action, a value outside the range of the palette colours.
    return action ? component(*action, which) : -1.0f;
}

// The getters that take a name return 0 on failure, where those for the selected action return -1;
// the logged error tells it apart from a stored 0.
int32_t ScreenActionScript::getLayerOrder(const char* name)
{
    const ScreenAction* const action = namedAction(name);
    return action ? action->order : 0;
}

int32_t ScreenActionScript::getLayerX(const char* name)
{
    const ScreenAction* const action = namedAction(name);
    return action ? action->help.x : 0;
}

int32_t ScreenActionScript::getLayerY(const char* name)
{
    const ScreenAction* const action = namedAction(name);
    return action ? action->help.y : 0;
}

bool ScreenActionScript::setLayerOrder(const char* name, int32_t order)
{
    ScreenAction* const action = namedAction(name);
    if (!action)
        return false;
    // Stored as given, without the sign and duplicate tests of layerSetOrder(); layerSortedName()
    // copes with equal orders.
    action->order = order;
    return true;
}

float ScreenActionScript::getLayerColor(const char* name, int32_t which)
{
    const ScreenAction* const action = namedAction(name);
    return action ? component(*action, which) : 0.0f;
}

// Returns 0 both for a hidden grid and for an action that was not found; only the latter logs an
// error.
int32_t ScreenActionScript::getLayerVisible(const char* name)
{
    const ScreenAction* const action = namedAction(name);
    return action && (action->flags & ScreenAction::FLAG_GRID_HIDDEN) == 0 ? 1 : 0;
}

// Changes the same bit as setLayerVisible(), but for any action of the selected screen and with a
// result the script can test.
bool ScreenActionScript::setLayerVisibleByName(const char* name, bool visible)
{
    ScreenAction* const action = namedAction(name);
    if (!action)
        return false;
    if (visible)
        action->flags &= ~ScreenAction::FLAG_GRID_HIDDEN;
    else
        action->flags |= ScreenAction::FLAG_GRID_HIDDEN;
    return true;
}

void ScreenActionScript::beginDraw(bool on)
{
    (void)host_.beginActionDraw(on);
}

void ScreenActionScript::endDraw()
{
    (void)host_.finishActionDraw();
}

void ScreenActionScript::setCursor(int32_t cursor)
{
    (void)host_.setScreenCursor(cursor);
}

bool ScreenActionScript::exportActions()
{
    logger().info("Export scene actions");
    return false;
}

int32_t ScreenActionScript::test()
{
    // Adding 1 moves the host's result to the script's counting from 1, and turns a -1 into 0.
    return host_.testActionAtCursor() + 1;
}

} // namespace kv
