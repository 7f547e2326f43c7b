// A store of one variable tree that comes with the game: an owned root cell
// (none until loaded) read from the store's single file in the packages, or
// assembled from per-resource files each attached at its path.
//
// File forms:
//   single file (.ptxt4): one cell record, the root, named "root";
//   per-resource file (.txt4): u16 path length (at most 1,023), the dotted
//     path below the root at which the tree is attached (lower-cased when
//     read), then one cell record.
//
// The descriptor answers are those the resource loaders ask a data kind for;
// the compile step is refused because compiled data ships in the packages.
#pragma once

#include "core/variables/ScriptVariable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class DataStream;

class ScriptVariableTemplate {
public:
    virtual ~ScriptVariableTemplate();
    ScriptVariableTemplate(const ScriptVariableTemplate&) = delete;
    ScriptVariableTemplate& operator=(const ScriptVariableTemplate&) = delete;

    // Descriptor.
    const char* sourceExtension() const { return ".xls"; }
    const char* compiledExtension() const { return ".txt4"; }
    virtual int32_t typeId() const = 0;
    virtual const char* title() const = 0;
    virtual const char* packageMask() const = 0;
    bool enabled() const { return false; }
    const char* auxExtension() const { return ".ptxt4"; }
    // The single file's name without extension.
    virtual const char* kindName() const = 0;
    // Whether the store holds the per-language texts.
    virtual bool localized() const = 0;
    // Always refused: compiled data ships in the packages.
    [[nodiscard]] bool compile(const std::string& source, const std::string& target, const std::string& name);

    ScriptVariable* root() { return root_.get(); }
    const ScriptVariable* root() const { return root_.get(); }
    // The root, made empty and named "root" when there is none.
    ScriptVariable& ensureRoot();
    // Deletes the tree.
    void releaseAll() { root_.reset(); }

    // Makes the root if needed, clears it and reads the root record into it.
    // Bytes read, or negative (logged with the name). The flag of the data
    // loaders means nothing to variables.
    [[nodiscard]] int32_t readSingle(DataStream& stream, const std::string& name, int32_t flag = 0);
    // Writes the root record; -1 (logged) without a root.
    [[nodiscard]] int32_t writeSingle(DataStream& stream, const std::string& name) const;
    // Reads a per-resource file and attaches its tree at its path. Bytes
    // read, or -1 (logged).
    [[nodiscard]] int32_t readResource(DataStream& stream, const std::string& name, int32_t flag = 0);
    // Writes the per-resource form of a tree; -1 (logged) for a path longer
    // than 1,023 bytes.
    [[nodiscard]] static int32_t writeResource(DataStream& stream, std::string_view path, const ScriptVariable& tree);

protected:
    ScriptVariableTemplate() = default;

private:
    std::unique_ptr<ScriptVariable> root_;
};

} // namespace kv
