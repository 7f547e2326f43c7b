/*
 * Answers the script calls on dialogs and binds them to Lua. The calls fall into two groups: those
 * on the current scene's dialogs go through the host and need both a host and a scene, while those
 * on dialog files, labels and phrases go through the data manager and work without either. Indexes
 * arrive counted from 1 and are checked and shifted to 0-based here before they reach a container.
 * Failures come back as zero, false, null or a fixed text, so a script has to compare the result
 * to notice them.
 */
#include "story/DialogDataManagerScript.h"

#include "core/log/Logger.h"
#include "core/object/GameObjectLink.h"
#include "core/package/FilePackageDBData.h"
#include "core/package/ResourceDB.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "story/Dialog.h"
#include "story/DialogDataManager.h"
#include "story/DialogScriptHost.h"

namespace kv {

namespace {

// Turns a null argument into empty text, because a std::string must not be built from a null
// pointer. The methods below that take text pass it through here first.
std::string dialogTextOf(const char* text)
{
    return text ? text : "";
}

} // namespace

int32_t DialogDataManagerScript::objectCount() const
{
    // The host is tested before the scene, as the host pointer may be null; a missing scene counts
    // as no dialogs.
    return host_ && host_->hasScene() ? host_->sceneDialogCount() : 0;
}

std::string DialogDataManagerScript::objectName(int32_t index) const
{
    // A missing scene is reported before the index is looked at, so without one even index 0 gives
    // the scene text.
    if (!host_ || !host_->hasScene())
        return "NULL SCENE PTR";
    // Refused before the shift to 0-based: the smallest int has no
    // predecessor.
    if (index < 1)
        return "INVALID DIALOG INDEX";
    // Only the lower bound is checked here; an index past the last dialog is passed on to the
    // host, which supplies the text for it. Script index 1 becomes 0.
    return host_->sceneDialogName(index - 1);
}

int32_t DialogDataManagerScript::fileCount() const
{
    // Counts by extension and package mask. fileName must use the same pair, or its range check
    // would not match the list it picks from.
    const ResourceDB& resources = dialogs_.context().database;
    return resources.packages().fileCount(dialogs_.compiledExtension(), dialogs_.packageMask());
}

std::string DialogDataManagerScript::fileName(int32_t index) const
{
    // The count is asked for again on each call, so the range follows the packages as they are
    // now. With 3 files, 1 to 3 pass and become 0 to 2 below; 0 and 4 are refused.
    if (index < 1 || index > fileCount()) {
        logger().scriptError("Can't get dialog name by invalid index");
        return "INVALID DIALOG INDEX";
    }
    const ResourceDB& resources = dialogs_.context().database;
    const PackageFileId id = resources.packages().fileAt(dialogs_.compiledExtension(), index - 1, dialogs_.packageMask());
    // An index within range can still yield no file id, and that case has its own text so that a
    // script can tell it from a bad index.
    if (id == NO_PACKAGE_FILE)
        return "INVALID DLG FILE";
    return resources.fileName(id);
}

int32_t DialogDataManagerScript::labelCount(const char* dialog) const
{
    const std::string name = dialogTextOf(dialog);
    // The text is used whole as a dialog name, not split as a "dialog.label" request. Asking for
    // the count may load the dialog's data, so the first call can cost more than later ones.
    ResourceEntry* entry = dialogs_.findOrCreate(name, true);
    const KvDialogData* data = entry ? dialogs_.data(*entry) : nullptr;
    if (!data) {
        logger().scriptError("Can't get label count for dialog [%s]: Dialog data can't be read", name.c_str());
        return 0;
    }
    return static_cast<int32_t>(data->labels.size());
}

const char* DialogDataManagerScript::labelName(const char* dialog, int32_t index) const
{
    const std::string name = dialogTextOf(dialog);
    ResourceEntry* entry = dialogs_.findOrCreate(name, true);
    // The entry is dereferenced only when there is one; a missing entry and unreadable data then
    // share the message below.
    const KvDialogData* data = entry ? dialogs_.data(*entry) : nullptr;
    if (!data) {
        logger().scriptError("Can't get label name for dialog [%s]: Dialog data can't be read", name.c_str());
        return nullptr;
    }
    // The size is cast to a signed type so that a negative index compares as negative instead of
    // turning into a huge unsigned number. With 2 labels, index 2 reads element 1 and index 3 is
    // refused.
    if (index < 1 || index > static_cast<int32_t>(data->labels.size())) {
        logger().scriptError("Invalid dialog [%s] label [%i] index", name.c_str(), index);
        return "INVALID LABEL INDEX";
    }
    // Loaded dialog data stays until the game ends; Lua copies the text.
    return data->labels[static_cast<size_t>(index - 1)].name.c_str();
}

int32_t DialogDataManagerScript::phraseCount(const char* request) const
{
    // The lookup logs its own failures, so nothing is reported here. A label's end program is
    // stored as its last phrase and is counted too: three spoken phrases and "#end" give 4.
    const DialogLabel* label = dialogs_.findLabel(dialogTextOf(request));
    return label ? static_cast<int32_t>(label->phrases.size()) : 0;
}

Dialog* DialogDataManagerScript::create(const char* request, bool main) const
{
    // Without a host or a scene the request is not even parsed, and null is returned with no
    // message.
    if (!host_ || !host_->hasScene())
        return nullptr;
    return host_->createSceneDialog(dialogTextOf(request), main);
}

bool DialogDataManagerScript::remove(const char* name) const
{
    // The tests run left to right and stop at the first false, which keeps a null host from being
    // used. True therefore means that the host reported the deletion.
    return host_ && host_->hasScene() && host_->deleteSceneDialog(dialogTextOf(name));
}

Dialog* DialogDataManagerScript::get(const char* name) const
{
    const std::string wanted = dialogTextOf(name);
    // The name is compared as given, with no lowering of its letters here.
    Dialog* found = host_ && host_->hasScene() ? host_->findSceneDialog(wanted) : nullptr;
    if (found)
        return found;
    logger().error("Can't find game dialog with name [%s]", wanted.c_str());
    // What a script gets is the empty link resolved, as the repository
    // resolves every link it is given.
    (void)GameObjectLink(0u).resolve();
    return nullptr;
}

bool DialogDataManagerScript::test(const char* name) const
{
    // The same search as in get, but silent when nothing is found, so scripts can probe for a
    // dialog without filling the log.
    return host_ && host_->hasScene() && host_->findSceneDialog(dialogTextOf(name)) != nullptr;
}

// Binds the methods above under their script names. The lambdas capture nothing and work on the
// object Lua passes them, and indexes go through unchanged because the methods do the shifting.
// createMain and create share one method and differ only in the flag.
void registerDialogDataManagerScript(lua_State* L, DialogDataManagerScript& script)
{
    using Self = DialogDataManagerScript;
    // Members in their fixed order.
    bind::ClassBuilder<Self>(L, "DialogDataManager")
        .classof("DialogDataManager")
        .method("obj_count", [](const Self& self) { return self.objectCount(); },
                "The number of the current scene's dialogs; 0 without a scene.")
        .method("obj_name", [](const Self& self, int32_t index) { return self.objectName(index); },
                "(index): the full name of the current scene's dialog number index (from 1); \"INVALID DIALOG "
                "INDEX\" outside them, \"NULL DIALOG PTR\" for a slot whose dialog is gone, \"NULL SCENE PTR\" "
                "without a scene.")
        .method("count", [](const Self& self) { return self.fileCount(); },
                "The number of dialog files (.dlg) of the packages.")
        .method("name", [](const Self& self, int32_t index) { return self.fileName(index); },
                "(index): the name of dialog file number index (from 1); \"INVALID DIALOG INDEX\", logged, "
                "outside them.")
        .method("label_count", [](const Self& self, const char* dialog) { return self.labelCount(dialog); },
                "(dialog): the number of labels of that dialog's data, loaded when needed; 0, logged, when it "
                "cannot be read.")
        .method("label_name",
                [](const Self& self, const char* dialog, int32_t index) { return self.labelName(dialog, index); },
                "(dialog, index): the name of label number index (from 1, in stored order); \"INVALID LABEL "
                "INDEX\", logged, outside them; nil, logged, when the data cannot be read.")
        .method("phrase_count", [](const Self& self, const char* request) { return self.phraseCount(request); },
                "(\"dialog.label\"): the number of phrases of that label; 0 when it cannot be found.")
        .method("createMain", [](const Self& self, const char* request) { return self.create(request, true); },
                "(\"dialog.label\"): the current scene's main dialog, made for that label; nil when the scene "
                "has one already (logged), for a malformed or taken name, or without a scene.")
        .method("create", [](const Self& self, const char* request) { return self.create(request, false); },
                "(\"dialog.label\"): a new dialog of the current scene for that label; nil when it cannot be "
                "made or without a scene.")
        .method("delete", [](const Self& self, const char* name) { return self.remove(name); },
                "(full name): deletes that dialog of the current scene; scripts' references to it go stale. "
                "False when there is none or no scene.")
        .method("get", [](const Self& self, const char* name) { return self.get(name); },
                "(full name): the current scene's dialog of exactly that name (lower case); nil, logged, when "
                "there is none.")
        .method("test", [](const Self& self, const char* name) { return self.test(name); },
                "(full name): whether the current scene has a dialog of exactly that name.")
        .note("The one dialog manager, reached through the global dlg; scripts make no other.");
    bind::Module(L).global("dlg", script, "The dialogs: the current scene's dialogs and the packages' dialog files.");
}

} // namespace kv
