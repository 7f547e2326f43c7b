/*
 * Owns a vector of camera commands and moves it between memory and a stream. Moving from a stack
 * or releasing it leaves it empty, which matters because the destructor reports a stack that still
 * holds records. Write and read handle the magic with a separate field helper, so the byte result
 * they return on success leaves the magic out.
 */
#include "scene/CameraStack.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <utility>

namespace kv {

CameraStack::CameraStack(CameraStack&& other) noexcept : commands_(std::move(other.commands_))
{
    other.commands_.clear();
}

CameraStack& CameraStack::operator=(CameraStack&& other) noexcept
{
    if (this != &other) {
        commands_ = std::move(other.commands_);
        other.commands_.clear();
    }
    return *this;
}

CameraStack::~CameraStack()
{
    if (!commands_.empty())
        logger().error("Camera stack is not released before destructor call");
}

bool CameraStack::clear()
{
    // Swapping with a temporary gives the memory back as well; a plain vector clear would keep the
    // capacity.
    std::vector<CameraCommand>().swap(commands_);
    return false;
}

CameraCommand& CameraStack::append()
{
    commands_.push_back(zeroCameraCommand());
    // The reference lasts only until the vector next reallocates, so finish with it before
    // appending again.
    return commands_.back();
}

void CameraStack::reserveMore(int32_t more)
{
    if (more > 0)
        commands_.reserve(commands_.size() + static_cast<size_t>(more));
}

std::vector<CameraCommand> CameraStack::release()
{
    std::vector<CameraCommand> taken = std::move(commands_);
    commands_.clear();
    return taken;
}

int32_t CameraStack::write(DataStream& stream) const
{
    FieldWriter magic(stream);
    magic(MAGIC);
    if (magic.result() < 0)
        return magic.result();
    FieldWriter out(stream);
    out(count());
    for (const CameraCommand& command : commands_)
        out(command);
    return out.result();
}

int32_t CameraStack::read(DataStream& stream)
{
    uint32_t magic = 0;
    FieldReader head(stream, "camera stack");
    head(magic);
    if (head.failed())
        return head.result();
    if (magic != MAGIC) {
        logger().error("Can't read camera stack: unknown magic 0x%08X", magic);
        return -1;
    }
    clear();
    FieldReader in(stream, "camera stack");
    int32_t n = 0;
    // The count is held against the bytes left before it sizes the vector: with 1448 bytes left, 2
    // records of 724 pass and 3 fail.
    in.count(n, CameraCommand::SIZE);
    if (in.failed())
        return in.result();
    // Filled apart from the stack, so a record that fails midway leaves the stack empty, not half
    // read.
    std::vector<CameraCommand> read(static_cast<size_t>(n), zeroCameraCommand());
    for (CameraCommand& command : read)
        in(command);
    if (in.failed())
        return in.result();
    commands_ = std::move(read);
    return in.result();
}

} // namespace kv
