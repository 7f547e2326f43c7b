// The virtual buttons' saved record: the catch state and the script event
// texts, no bindings (those live in the settings).
#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/FieldReader.h"
#include "input/InputVirtualButton.h"

#include <algorithm>
#include <array>
#include <string>

namespace kv {
namespace {

// Adds a stream result to the running total; false (with the result kept)
// once one is negative.
bool add(int32_t& total, int32_t result)
{
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

int32_t writeText(DataStream& out, const std::string& text)
{
    // Written up to its first zero byte, at most the capacity.
    const size_t length = std::min(text.find('\0') == std::string::npos ? text.size() : text.find('\0'),
                                   InputVirtualButton::TEXT_CAPACITY);
    const auto count = static_cast<uint32_t>(length);
    int32_t total = 0;
    if (!add(total, out.write(&count, sizeof(count))))
        return total;
    if (count != 0)
        (void)add(total, out.write(text.data(), static_cast<int32_t>(count)));
    return total;
}

} // namespace

int32_t InputVirtualButton::write(DataStream& out) const
{
    const uint8_t head[3] = {reserved_, static_cast<uint8_t>(catchMode ? 1 : 0),
                             static_cast<uint8_t>(moveModeHeld ? 1 : 0)};
    int32_t total = 0;
    if (!add(total, out.write(head, sizeof(head))) || !add(total, out.write(&catchedButton, sizeof(catchedButton))) ||
        !add(total, writeText(out, onCatch_)))
        return total;
    for (const std::string& text : texts_) {
        if (!add(total, writeText(out, text)))
            return total;
    }
    return total;
}

int32_t InputVirtualButton::read(DataStream& in)
{
    // The whole record is read aside first: a refused one leaves the
    // buttons' state and texts as they were.
    FieldReader fields(in, "InputVirtualButton");
    uint8_t reserved = 0;
    bool catching = false;
    bool moveMode = false;
    int32_t caught = 0;
    fields(reserved)(catching)(moveMode)(caught);
    if (fields.failed())
        return fields.result();
    int32_t total = fields.result();
    std::string onCatch;
    std::array<std::string, INPUT_BUTTON_TEXT_COUNT> texts;
    for (int32_t index = -1; index < INPUT_BUTTON_TEXT_COUNT; ++index) {
        uint32_t count = 0;
        FieldReader length(in, "InputVirtualButton");
        length(count);
        if (length.failed())
            return length.result();
        total += length.result();
        // Stored data: a count beyond the capacity is refused before any byte
        // of it is taken.
        if (count > TEXT_CAPACITY) {
            logger().error("Saved input event text of %u bytes is longer than %u", count,
                           static_cast<uint32_t>(TEXT_CAPACITY));
            return -1;
        }
        std::string text(count, '\0');
        if (count != 0) {
            const int32_t moved = in.read(text.data(), static_cast<int32_t>(count));
            if (moved != static_cast<int32_t>(count))
                return moved < 0 ? moved : -1;
            total += moved;
        }
        // The text ends at its first zero byte.
        text.resize(std::min(text.size(), text.find('\0')));
        (index < 0 ? onCatch : texts[static_cast<size_t>(index)]) = std::move(text);
    }
    reserved_ = reserved;
    catchMode = catching;
    moveModeHeld = moveMode;
    catchedButton = caught;
    onCatch_ = std::move(onCatch);
    texts_ = std::move(texts);
    reset();
    return total;
}

} // namespace kv
