// The dialogs of the game core (.dlg).
// KvDialogData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvDialogData final : public RawResourceData<KvDialogData> {};

class DialogDataManager final : public ResourceDataManager<KvDialogData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit DialogDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_DIALOG, DATA_DIALOGS) {}
};

} // namespace kv
