// The compiled dialogs of the game (.dlg), loaded whole on first use by
// name and kept until the game ends. A running dialog asks for one label of
// one package by the request "dialog.label". Sources (.xls) are never
// compiled in the game.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "core/util/DialogRequest.h"
#include "story/DialogData.h"

#include <string>

namespace kv {

class DialogHost;

class DialogDataManager final : public ResourceDataManager<KvDialogData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit DialogDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_DIALOG, DATA_DIALOGS)
    {
    }

    // Refused with a message; false.
    [[nodiscard]] bool compile(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& name) override;

    // The label a request names, loading its dialog when needed; null,
    // logged, when the request, the dialog or the label cannot be had.
    const DialogLabel* findLabel(const std::string& request);
    // The label of that (lower-case) name in the entry's dialog, loading it
    // when needed; null, logged, when the data or the label cannot be had.
    const DialogLabel* findLabel(ResourceEntry& entry, const std::string& label);
    // The entry's package, loading it when needed; null when it cannot be
    // had (a failed load is reported once and not tried again).
    const KvDialogData* data(ResourceEntry& entry);

    // What the dialogs made of this data act through; null until the game
    // sets it, and then no dialog is made.
    DialogHost* dialogHost() const { return dialogHost_; }
    void setDialogHost(DialogHost* host) { dialogHost_ = host; }

private:
    DialogHost* dialogHost_ = nullptr;
};

} // namespace kv
