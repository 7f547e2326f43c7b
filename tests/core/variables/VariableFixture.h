// Variable trees and files for tests, made from the kvvars source form so no
// test writes variable bytes by hand.
#pragma once

#include "VariableSource.h"
#include "core/stream/MemoryStream.h"
#include "core/variables/ScriptVariable.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kv::test {

// A root of type "array" holding the cells of `source`.
inline std::unique_ptr<ScriptVariable> treeFrom(std::string_view source, std::string_view rootName = "root")
{
    auto root = std::make_unique<ScriptVariable>(rootName, VARIABLE_ARRAY);
    VariableSourceError error;
    EXPECT_TRUE(parseVariableSource(source, *root, error)) << "line " << error.line << ": " << error.message;
    return root;
}

// The cell record of a tree made from `source` (a single file's contents).
inline std::string recordOf(std::string_view source, std::string_view rootName = "root")
{
    MemoryStream stream;
    EXPECT_GE(treeFrom(source, rootName)->write(stream), 0);
    return contentsOf(stream);
}

// Little-endian bytes of a plain value, for checking layouts.
template <typename T>
std::string le(T value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The tree of `cell` in source form.
inline std::string sourceOf(const ScriptVariable& cell)
{
    return printVariableSource(cell);
}

} // namespace kv::test
