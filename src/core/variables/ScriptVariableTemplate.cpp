/*
 * Moves one owned variable tree between memory and a stream. The single form refills the root in
 * place, while the resource form is read into a scratch cell and merged below the root once its
 * whole record is in. Results are byte counts, and a negative one means failure.
 */
#include "core/variables/ScriptVariableTemplate.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"

#include <algorithm>
#include <limits>

namespace kv {

ScriptVariableTemplate::~ScriptVariableTemplate() = default;

bool ScriptVariableTemplate::compile(const std::string& /*source*/, const std::string& /*target*/,
                                     const std::string& /*name*/)
{
    return logger().error("Stream save not possible in release exe");
}

ScriptVariable& ScriptVariableTemplate::ensureRoot()
{
    if (!root_)
        root_ = std::make_unique<ScriptVariable>("root");
    return *root_;
}

int32_t ScriptVariableTemplate::readSingle(DataStream& stream, const std::string& name, int32_t /*flag*/)
{
    ScriptVariable& tree = ensureRoot();
    // The old contents go before the read starts, so a failed read does not bring them back.
    tree.clear();
    const int32_t result = tree.read(stream);
    if (result < 0)
        logger().error("Can't read single-file variables [%s] data", name.c_str());
    return result;
}

int32_t ScriptVariableTemplate::writeSingle(DataStream& stream, const std::string& name) const
{
    if (!root_) {
        logger().error("Can't write single data package to %s: Create first", name.c_str());
        return -1;
    }
    // The product is taken in 64 bits and clamped afterwards: 40,000,000 cells give 2,560,000,000,
    // which does not fit an int32_t.
    const int64_t room = static_cast<int64_t>(root_->countCells()) * 64;
    // Only a hint: writing grows the stream anyway.
    (void)stream.reserve(static_cast<int32_t>(std::min<int64_t>(room, std::numeric_limits<int32_t>::max())));
    return root_->write(stream);
}

int32_t ScriptVariableTemplate::readResource(DataStream& stream, const std::string& name, int32_t /*flag*/)
{
    uint16_t length = 0;
    std::string path;
    ScriptVariable scratch;
    // Stays -1 when the length is short or too large or the path is cut off, so these failures all
    // end in the one error exit below.
    int32_t tree = -1;
    if (readExact(stream, &length, 2) == 2) {
        if (length > ScriptVariable::MAX_PATH) {
            logger().error("Variable resource path length %u is above %zu", length, ScriptVariable::MAX_PATH);
        } else {
            path.resize(length);
            if (readExact(stream, path.data(), length) == length)
                tree = scratch.read(stream);
        }
    }
    if (tree < 0) {
        logger().error("Can't read script variables data from variable resource [%s]", name.c_str());
        return -1;
    }
    // Folds ASCII capitals alone; other bytes of the path pass unchanged.
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // The live tree is first touched here, so a file that fails to read leaves it as it was.
    if (!ScriptVariable::merge(ensureRoot(), path, scratch, MERGE_ATTACH)) {
        logger().error("Fail, while attach variable [%s] data", scratch.name().c_str());
        return -1;
    }
    // A 7-byte path and a 50-byte record give 2 + 7 + 50 = 59.
    return 2 + length + tree;
}

int32_t ScriptVariableTemplate::writeResource(DataStream& stream, std::string_view path, const ScriptVariable& tree)
{
    if (path.size() > ScriptVariable::MAX_PATH) {
        logger().error("Variable resource path length %zu is above %zu", path.size(), ScriptVariable::MAX_PATH);
        return -1;
    }
    const auto length = static_cast<uint16_t>(path.size());
    int32_t result = writeExact(stream, &length, 2);
    if (result >= 0)
        result = writeExact(stream, path.data(), length);
    if (result >= 0)
        result = tree.write(stream);
    // By now result holds the tree's own byte count, as each step overwrote the one before, so the
    // prefix is added back.
    return result < 0 ? result : 2 + length + result;
}

} // namespace kv
