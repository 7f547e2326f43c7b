// The preprocessor definitions that describe the program being prepared: the
// global macros every program is built with, then a shader set's flags. The
// list is rebuilt for each program a set prepares and logged when that
// program is missing from the package, so the missing permutation can be
// told from its flags; the shader tool hands the same list to the assembler.
#pragma once

#include "core/log/Logger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// One definition in the layout the assembler takes: both null ends the list;
// a null definition stands for a name defined without a value.
struct ShaderMacro {
    const char* name = nullptr;
    const char* definition = nullptr;
};

// What the global macros say.
struct ShaderMacroSettings {
    static constexpr int32_t VENDOR_ATI = 0;
    static constexpr int32_t VENDOR_NVIDIA = 1;
    static constexpr int32_t CARD_STUFF = 0;
    static constexpr int32_t CARD_LOW = 1;
    static constexpr int32_t CARD_DEFAULT = 2;
    static constexpr int32_t CARD_EXPENSIVE = 3;

    int32_t vendor = VENDOR_NVIDIA;
    int32_t cardClass = CARD_DEFAULT;
    int32_t maxBones = 78;
    int32_t maxParticles = 61;
};

class ShaderMacroList {
public:
    static constexpr int32_t FORMAT_CAPACITY = 2048;

    ShaderMacroList();

    // `name` is held by pointer: names are static texts. Without a format
    // the name is defined without a value.
    void add(const char* name);
    void add(const char* name, const char* format, ...) KV_PRINTF_FORMAT(3, 4);
    // Frees every entry and definition and leaves the terminator alone.
    void clear();
    // Clears the list and adds the global macros.
    void setupGlobals(const ShaderMacroSettings& settings);
    // "#define %s %s" or "#define %s" for every entry, through the logger.
    void log() const;

    // The entries and the terminator.
    const std::vector<ShaderMacro>& entries() const { return entries_; }
    // The entries without the terminator.
    int32_t count() const { return static_cast<int32_t>(entries_.size()) - 1; }

private:
    void append(const char* name, const char* definition);

    std::vector<ShaderMacro> entries_;
    std::vector<std::unique_ptr<std::string>> definitions_;
};

} // namespace kv
