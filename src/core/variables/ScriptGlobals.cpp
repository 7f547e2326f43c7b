/*
 * Saves the persistent variables of the globals tree to a stream and loads them back. The data is
 * a count, then for each variable its path length, path, type and value, so write and read must
 * keep the same order. Loading matches entries by path, so the tree must exist first, and loading
 * does not reset variables absent from the data. Both directions return the bytes handled or a
 * negative result, and a failure midway does not undo the entries before it.
 */
#include "core/variables/ScriptGlobals.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"

#include <vector>

namespace kv {
namespace {

// The smallest saved value: an empty path and a type without value.
constexpr int32_t MIN_SAVED_BYTES = 4 + 4;

// Borrows the cell from the tree, so the list must be used up before the tree changes.
struct SavedCell {
    const ScriptVariable* cell;
    std::string path;
};

// Persistent cells below `cell` in pre-order, with their paths. A cell named
// "root" adds nothing to the paths below it and, having no path of its own,
// is not saved.
void collectPersistent(const ScriptVariable& cell, const std::string& path, std::vector<SavedCell>& out)
{
    for (int32_t i = 0; i < cell.childCount(); ++i) {
        const ScriptVariable& child = *cell.childAt(i);
        const bool namedRoot = child.name() == "root";
        // A point goes in only after a nonempty path: "system" directly below the root stays
        // "system", and its child "x" becomes "system.x".
        std::string childPath = path;
        if (!namedRoot)
            childPath += (path.empty() ? "" : ".") + child.name();
        // A cell left out here still has its children visited below. The length limit is the one
        // read enforces, which would stop loading at a longer path.
        if (child.persistent() && !namedRoot) {
            if (childPath.size() > ScriptVariable::MAX_PATH)
                logger().error("Variable path [%.64s...] is longer than %zu bytes: not saved", childPath.c_str(),
                               ScriptVariable::MAX_PATH);
            else
                out.push_back({&child, childPath});
        }
        collectPersistent(child, childPath, out);
    }
}

} // namespace

int32_t ScriptGlobals::write(DataStream& stream) const
{
    if (!root()) {
        logger().error("[%s] data not created", title());
        return -1;
    }
    // Collected before anything is written, because the count goes ahead of the entries.
    std::vector<SavedCell> saved;
    collectPersistent(*root(), {}, saved);

    const auto count = static_cast<int32_t>(saved.size());
    int32_t total = writeExact(stream, &count, 4);
    if (total < 0)
        return total;
    for (const SavedCell& entry : saved) {
        const auto length = static_cast<int32_t>(entry.path.size());
        const int32_t type = entry.cell->type();
        int32_t result = writeExact(stream, &length, 4);
        if (result >= 0)
            result = writeExact(stream, entry.path.data(), length);
        if (result >= 0)
            result = writeExact(stream, &type, 4);
        if (result >= 0)
            result = entry.cell->writeValue(stream);
        if (result < 0)
            return result;
        // Length field, path, type field and value: the path "a.b" with a value of 5 bytes adds 4
        // + 3 + 4 + 5 = 16.
        total += 4 + length + 4 + result;
    }
    return total;
}

int32_t ScriptGlobals::read(DataStream& stream)
{
    ScriptVariable* const tree = root();
    if (!tree) {
        logger().error("[%s] data not created", title());
        return -1;
    }
    int32_t count = 0;
    int32_t total = readExact(stream, &count, 4);
    if (total < 0) {
        logger().error("Saved variables are cut short");
        return total;
    }
    // An entry takes at least 8 bytes, so a count of 10 with 79 bytes left is refused before the
    // loop. The 64-bit product cannot overflow, however large the count.
    const int64_t left = static_cast<int64_t>(stream.size()) - stream.tell();
    if (count < 0 || static_cast<int64_t>(count) * MIN_SAVED_BYTES > left) {
        logger().error("Saved variable count %i is invalid", count);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        int32_t result = readExact(stream, &length, 4);
        if (result < 0) {
            logger().error("Saved variables are cut short");
            return result;
        }
        // Checked before the string is sized, so a damaged length cannot ask for a negative or
        // huge one.
        if (length < 0 || static_cast<size_t>(length) > ScriptVariable::MAX_PATH) {
            logger().error("Saved variable path length %i is invalid", length);
            return -1;
        }
        std::string path(static_cast<size_t>(length), '\0');
        int32_t type = 0;
        result = readExact(stream, path.data(), length);
        if (result >= 0)
            result = readExact(stream, &type, 4);
        if (result < 0) {
            logger().error("Saved variables are cut short");
            return result;
        }
        // An entry does not store the size of its value, so after an unknown type there is no
        // telling where the next entry starts.
        if (!isVariableType(type)) {
            logger().error("Saved variable [%s] has unknown type %i", path.c_str(), type);
            return -1;
        }
        // Takes the value of a variable the tree no longer has, so the stream still moves on to
        // the next entry.
        ScriptVariable scratch;
        ScriptVariable* target = &scratch;
        if (tree->test(path)) {
            target = tree->get(path);
            target->setPersistent(false);
        } else {
            logger().error("Variable format changed: Ignoring deleted variable [%s]", path.c_str());
        }
        result = target->readValue(stream, type);
        // Comes before the result is checked, so a cell whose value could not be read ends up
        // persistent as well.
        target->setPersistent(true);
        if (result < 0) {
            logger().error("Saved variables are cut short at [%s]", path.c_str());
            return result;
        }
        total += 4 + length + 4 + result;
    }
    return total;
}

} // namespace kv
