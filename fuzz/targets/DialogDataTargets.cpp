// Dialog packages: the ".dlg" reader, then what it took written back by the
// engine's writer and read again (the same package, the same bytes), its
// labels looked up as the runtime looks, and its XML dump.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "kvdlg/DialogSource.h"
#include "story/DialogData.h"

#include <algorithm>
#include <string>

namespace kv::fuzz {
namespace {

// Two labels, one with an end program, every kind of command, a skip
// program and empty objects and texts.
constexpr const char* FUZZ_DIALOG_SOURCE = R"(
label greeting
phrase keeper_hello 1.5
command 0 look speaker visitor
command 0 camera - 1 [3 cam_quay *keeper]
command 0.2 voice speaker keeper\hello
command 0.4 face speaker smile
phrase keeper_lamp -1
command 0 script speaker foo bar
command 0.5 anim speaker wave
command 1 teleport speaker door
command 1 hide lantern glass
command 1 show lantern
skip 0 sound speaker bell
skip 0 play smoke
skip 0 stop smoke
skip 0 reset smoke
phrase #end 0
command 0 voice -
label farewell.again
phrase bye 0
)";

bool labelsSortedByName(const KvDialogData& data)
{
    return std::is_sorted(data.labels.begin(), data.labels.end(),
                          [](const DialogLabel& a, const DialogLabel& b) { return a.name < b.name; });
}

bool writesInvalidKind(const KvDialogData& data)
{
    for (const DialogLabel& label : data.labels)
        for (const DialogPhrase& phrase : label.phrases)
            for (const auto* program : {&phrase.commands, &phrase.skip})
                for (const DialogCommand& command : *program)
                    if (command.kind == DIALOG_COMMAND_INVALID)
                        return true;
    return false;
}

} // namespace

void fuzzDialogFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    KvDialogData data;
    if (data.read(stream, "fuzz") < 0)
        return;
    for (const DialogLabel& label : data.labels) {
        if (label.name.size() > DialogLabel::MAX_NAME)
            __builtin_trap();
        if (labelsSortedByName(data) && data.findLabel(label.name) == nullptr)
            __builtin_trap();
    }
    XmlTag root("root");
    data.exportXml(root);
    MemoryStream written;
    if (data.write(written) < 0) {
        if (!writesInvalidKind(data))
            __builtin_trap();
        return;
    }
    (void)written.setPosition(0);
    // Compared as bytes: a delay read from the input may be a NaN.
    KvDialogData again;
    MemoryStream rewritten;
    if (again.read(written, "fuzz again") != written.size() || again.write(rewritten) != written.size() ||
        !std::equal(written.data(), written.data() + written.size(), rewritten.data()))
        __builtin_trap();
}

int32_t writeDialogSeed(DataStream& out)
{
    KvDialogData data;
    return tools::dialogFromSource(FUZZ_DIALOG_SOURCE, data).empty() ? data.write(out) : -1;
}

} // namespace kv::fuzz
