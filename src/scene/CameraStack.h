// A list of parsed camera words, as a camera's blender plays them and as
// saves and dialogs carry them. Its stream form: the magic 0xA07B1F07, an
// int32 count, then the records in list order.
#pragma once

#include "scene/CameraCommand.h"

#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

class CameraStack {
public:
    static constexpr uint32_t MAGIC = 0xA07B1F07u;

    CameraStack() = default;
    CameraStack(CameraStack&& other) noexcept;
    CameraStack& operator=(CameraStack&& other) noexcept;
    CameraStack(const CameraStack&) = delete;
    CameraStack& operator=(const CameraStack&) = delete;
    // Its owner empties a stack before it goes; one that still holds
    // commands is reported, then freed.
    ~CameraStack();

    // Frees the records. Always false (callers return it on failure).
    bool clear();
    // A zeroed record at the end, for the parser to fill.
    CameraCommand& append();
    // Room for `more` records beyond those held.
    void reserveMore(int32_t more);
    // Hands the records over, leaving the stack empty.
    std::vector<CameraCommand> release();

    bool empty() const { return commands_.empty(); }
    int32_t count() const { return static_cast<int32_t>(commands_.size()); }
    const std::vector<CameraCommand>& commands() const { return commands_; }
    CameraCommand& operator[](int32_t index) { return commands_[static_cast<size_t>(index)]; }
    const CameraCommand& operator[](int32_t index) const { return commands_[static_cast<size_t>(index)]; }

    // Bytes written after the magic (4 + count x 724), or the first negative
    // result; nothing follows a magic that could not be written.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Another magic gives -1 and keeps the stack as it was. Otherwise the
    // stack is emptied and refilled; a count that is negative or larger
    // than the bytes left can hold leaves it empty. Bytes read after the
    // magic, or the first negative result.
    [[nodiscard]] int32_t read(DataStream& stream);

private:
    std::vector<CameraCommand> commands_;
};

} // namespace kv
