// The shader database: the fixed table, built in code, of the shader source
// files the programs were compiled from and of the fixed program slots, each
// with the name (and, for pixel programs, the profile) under which its
// compiled body is looked up in the shader package. Slots 25-28 (vertex) and
// 32-35 (pixel) belong to the shader sets, which take only their source.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// One registered source file. Nothing in the running game reads the files:
// every program comes compiled from the package.
struct ShaderSource {
    static constexpr int32_t NAME_LIMIT = 127;

    int32_t id = 0;
    std::string fileName; // lower-cased, at most NAME_LIMIT characters
    bool changed = false; // cleared at the end of every successful initialization
};

class ShaderDatabase {
public:
    static constexpr int32_t VERTEX_SLOT_COUNT = 32;
    static constexpr int32_t PIXEL_SLOT_COUNT = 39;
    static constexpr int32_t NAME_LIMIT = 255;
    static constexpr int32_t NO_SOURCE = -1;

    ShaderDatabase();

    // Appends a source; the name is lower-cased and cut to 127 characters.
    void addSource(int32_t id, std::string_view fileName);

    // Empty name and NO_SOURCE for an empty or out-of-range slot.
    const std::string& vertexName(int32_t slot) const;
    int32_t vertexSource(int32_t slot) const;
    const std::string& pixelName(int32_t slot) const;
    int32_t pixelSource(int32_t slot) const;
    // 0 "ps_2_0" or 1 "ps_2_a"; 0 for an out-of-range slot.
    int32_t pixelProfile(int32_t slot) const;

    int32_t sourceCount() const { return static_cast<int32_t>(sources_.size()); }
    const ShaderSource& source(int32_t index) const { return *sources_[static_cast<size_t>(index)]; }
    // The registered source of `id`, or null.
    const ShaderSource* findSource(int32_t id) const;
    void clearChangedMarks();

private:
    void setVertex(int32_t slot, std::string_view name, int32_t source);
    void setPixel(int32_t slot, std::string_view name, int32_t source, int32_t profile);

    std::array<std::string, VERTEX_SLOT_COUNT> vertexNames_;
    std::array<int32_t, VERTEX_SLOT_COUNT> vertexSources_ {};
    std::array<std::string, PIXEL_SLOT_COUNT> pixelNames_;
    std::array<int32_t, PIXEL_SLOT_COUNT> pixelProfiles_ {};
    std::array<int32_t, PIXEL_SLOT_COUNT> pixelSources_ {};
    std::vector<std::unique_ptr<ShaderSource>> sources_;
};

} // namespace kv
