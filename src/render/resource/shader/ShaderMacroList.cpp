/*
 * Keeps a null-terminated array of name and definition pointers, so the entries can be handed on
 * as a plain array. Formatted values live in separately owned strings that the entries point into,
 * which is why both vectors are emptied together. setupGlobals starts from an empty list, so flags
 * particular to one program have to be added after it.
 */
#include "render/resource/shader/ShaderMacroList.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace kv {

namespace {

constexpr std::array<const char*, 2> VENDOR_NAMES {"VENDOR_ATI", "VENDOR_NVIDIA"};
constexpr std::array<const char*, 4> CARD_NAMES {"CARD_STUFF", "CARD_LOW", "CARD_DEFAULT", "CARD_EXPENSIVE"};

template <size_t N>
const char* nameAt(const std::array<const char*, N>& names, int32_t index, int32_t fallback)
{
    // An index outside the table takes the fallback, which must itself be in range: vendor 7 gives
    // "VENDOR_NVIDIA", card class -1 gives "CARD_DEFAULT".
    return names[static_cast<size_t>(index >= 0 && static_cast<size_t>(index) < N ? index : fallback)];
}

} // namespace

ShaderMacroList::ShaderMacroList()
{
    entries_.push_back({});
}

void ShaderMacroList::append(const char* name, const char* definition)
{
    // The new entry overwrites the old terminator and a fresh one follows, so the list is
    // terminated again after each addition.
    entries_.back() = {name, definition};
    entries_.push_back({});
}

void ShaderMacroList::add(const char* name)
{
    append(name, nullptr);
}

void ShaderMacroList::add(const char* name, const char* format, ...)
{
    std::array<char, FORMAT_CAPACITY> text {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    // Each text gets its own heap string because the entry keeps its c_str(): when this vector
    // grows only the owning pointers move, and earlier entries stay valid.
    definitions_.push_back(std::make_unique<std::string>(text.data()));
    append(name, definitions_.back()->c_str());
}

void ShaderMacroList::clear()
{
    entries_.clear();
    definitions_.clear();
    entries_.push_back({});
}

void ShaderMacroList::setupGlobals(const ShaderMacroSettings& settings)
{
    clear();
    add("GAME_ENGINE_COMPILATION");
    add(nameAt(VENDOR_NAMES, settings.vendor, ShaderMacroSettings::VENDOR_NVIDIA));
    add(nameAt(CARD_NAMES, settings.cardClass, ShaderMacroSettings::CARD_DEFAULT));
    add("MAX_BONES", "%i", static_cast<int>(settings.maxBones));
    add("MAX_PARTICLES", "%i", static_cast<int>(settings.maxParticles));
    add("VERTEX_SHADER_SOURCE");
    add("NUM_DOF_TAPS", "%s", "7");
    add("GaussianFilterLength", "%s", "13");
    add("GaussianFilterSmallLength", "%s", "5");
}

void ShaderMacroList::log() const
{
    for (const ShaderMacro& entry : entries_) {
        if (entry.name == nullptr) {
            continue;
        }
        if (entry.definition != nullptr) {
            logger().info("#define %s %s", entry.name, entry.definition);
        } else {
            logger().info("#define %s", entry.name);
        }
    }
}

} // namespace kv
