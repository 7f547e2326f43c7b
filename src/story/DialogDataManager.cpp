/*
 * Finds a dialog label by request text: the request is split into a dialog name and a label name,
 * the dialog name gives a resource entry, and the entry gives its loaded package, which is
 * searched for the label. The two findLabel overloads are stages of one path, and both reach the
 * package through data(). Each stage that fails returns null to the caller.
 */
#include "story/DialogDataManager.h"

#include "core/log/Logger.h"


namespace kv {

bool DialogDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    if (DataManager::compile(sourcePath, targetPath, name))
        return true;
    return logger().error("Fail to compile dialog data from file [%s]", sourcePath.c_str());
}

const KvDialogData* DialogDataManager::data(ResourceEntry& entry)
{
    ResourceSlot& slot = entry.slot();
    // The header is loaded only while the slot lacks it, so later lookups go straight to dataOf.
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    return dataOf(entry);
}

const DialogLabel* DialogDataManager::findLabel(const std::string& request)
{
    std::string dialog;
    std::string label;
    // A request "intro.start" gives the dialog "intro" and the label "start".
    if (!parseDialogRequest(request, dialog, label))
        return nullptr;
    ResourceEntry* const entry = findOrCreate(dialog, true);
    if (!entry) {
        logger().error("Can't find dialog [%s]. Full request name is [%s.%s]", dialog.c_str(), dialog.c_str(),
                       label.c_str());
        return nullptr;
    }
    return findLabel(*entry, label);
}

const DialogLabel* DialogDataManager::findLabel(ResourceEntry& entry, const std::string& label)
{
    const KvDialogData* const package = data(entry);
    if (!package) {
        logger().error("Can't find dialog [%s]. Full request name is [%s.%s]", entry.name(), entry.name(),
                       label.c_str());
        return nullptr;
    }
    const DialogLabel* const found = package->findLabel(label);
    if (!found)
        logger().error("Can't find dialog label [%s] in dialog [%s]", label.c_str(), entry.name());
    return found;
}

} // namespace kv
