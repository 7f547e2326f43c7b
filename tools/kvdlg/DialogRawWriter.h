// Writes the fields of a .dlg file one by one exactly as given: counts,
// lengths and kinds may lie, so tests and fuzz seeds can make the damaged
// files the reader must refuse. Whole records go through the engine's own
// writer.
#pragma once

#include "story/DialogData.h"

#include <cstdint>
#include <string>

namespace kv::tools {

class DialogRawWriter {
public:
    // An int32: a label, phrase, command or skip count, or a kind.
    DialogRawWriter& int32(int32_t value);
    DialogRawWriter& float32(float value);
    // A label name or phrase id: uint8 length (the text's own when
    // negative), then the text's bytes.
    DialogRawWriter& name8(const std::string& text, int32_t storedLength = -1);
    // A command object or text: uint16 length (the text's own when
    // negative), then the text's bytes.
    DialogRawWriter& text16(const std::string& text, int32_t storedLength = -1);
    // A command in its stored field order, with the kind as given.
    DialogRawWriter& command(float delay, const std::string& object, int32_t kind, const std::string& text);
    // Whole records through the engine's writer.
    DialogRawWriter& phrase(const DialogPhrase& phrase);
    DialogRawWriter& label(const DialogLabel& label);
    // Cuts the bytes written so far to `size` (a truncated file).
    DialogRawWriter& truncate(size_t size);

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The package's file through KvDialogData::write; empty, with the writer's
// message logged, when it refuses.
std::string dialogFileBytes(const KvDialogData& data);

} // namespace kv::tools
