// One compiled dialog package (.dlg): labels sorted by name, each a list of
// phrases. A running dialog plays one label of one package, addressed as
// "dialog.label".
//
// The file has no header: an int32 label count, then the labels. Counts and
// lengths are outside input: a negative count, one the remaining bytes cannot
// hold, or a name longer than its 128-byte field refuses the whole file and
// nothing of it is kept.
#pragma once

#include "core/resource/ResourceData.h"
#include "story/DialogLabel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Dialog;
class DialogHost;
class ResourceEntry;
class ResourceSlot;
class XmlTag;

class KvDialogData final : public ResourceData {
public:
    // The header reader of the dialog kind: reads the slot's file whole;
    // bytes read, or negative with nothing kept in `out`.
    [[nodiscard]] static int32_t create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<KvDialogData>& out);

    // Reads one package into this object, replacing what it held only on
    // success; `fileName` names it in the messages. Bytes read or negative.
    [[nodiscard]] int32_t read(DataStream& stream, const char* fileName);
    // Writes the package; bytes written, or negative (a command of the
    // invalid kind refuses the write there).
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Appends the package as a "package" element to `parent`.
    void exportXml(XmlTag& parent) const;

    void releaseHeader(const char* name) override;

    // The label of exactly that name by binary search over the stored
    // order (byte-wise, unsigned), or null. Labels stored out of order are
    // not found reliably; names with capitals are never asked for.
    const DialogLabel* findLabel(const std::string& name) const;

    // A dialog of the entry's data for `label` (null for a dialog restored
    // from a saved game) in the scene at `sceneLink`, acting through `host`;
    // null, logged, when the entry's data is marked invalid.
    [[nodiscard]] static std::unique_ptr<Dialog> createObject(ResourceEntry& entry, DialogHost& host,
                                                              int32_t sceneLink, const char* label);

    std::vector<DialogLabel> labels;
};

} // namespace kv
