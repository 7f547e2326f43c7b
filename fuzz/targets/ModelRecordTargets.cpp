// A model object's saved record, read into a fresh model as a loaded game
// reads it: a record the reader takes leaves the model unpushed with names
// that fit their fields, writes again, and that record reads back to the
// same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "kvmodel/ModelRecordSample.h"
#include "model/Model.h"

#include <cstring>

namespace kv::fuzz {

void fuzzModelRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    Model model("keeper", PoseMatrix::identity());
    if (model.read(stream) < 0)
        return;
    if ((model.flags & ModelFlag::PUSHED) != 0 || model.name().size() > 127 || model.lightSetName().size() > 127)
        __builtin_trap();
    for (int32_t i = 0; i < model.elementCount(); ++i)
        if ((model.element(i).flags & ModelElement::FLAG_SHOWN) != 0)
            __builtin_trap();
    MemoryStream written;
    if (model.write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    Model again("keeper", PoseMatrix::identity());
    if (again.read(written) != written.size())
        __builtin_trap();
    MemoryStream rewritten;
    if (again.write(rewritten) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
    (void)again.validate();
}

int32_t writeModelRecordSeed(DataStream& out)
{
    Model model("keeper", PoseMatrix::identity());
    modelrecord::fillSampleModel(model);
    return model.write(out);
}

} // namespace kv::fuzz
