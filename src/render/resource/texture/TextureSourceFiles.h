// Where texture handlers find their source files by name and extension:
// the resource packages in the game, a table of files in memory in tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

class TextureSourceFiles {
public:
    virtual ~TextureSourceFiles() = default;
    // Whether `name` + `extension` (".dds", ".jpg", ...) exists.
    virtual bool exists(std::string_view name, std::string_view extension) const = 0;
    // The file's bytes; false (logged by the source) when it cannot be read.
    [[nodiscard]] virtual bool load(std::string_view name, std::string_view extension,
        std::vector<uint8_t>& bytes) const = 0;
};

} // namespace kv
