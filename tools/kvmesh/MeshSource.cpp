/*
 * Builds a vertex stream from a line-based text and writes such a stream to a file as a chunk.
 * parseMeshSource needs the format line before the first vertex line, because the format decides
 * which components a vertex can hold. Each vertex line appends one vertex, and parseVertex fills
 * it through the COMPONENTS table. The first problem ends the parse with an error in place of the
 * stream.
 */
#include "kvmesh/MeshSource.h"

#include "common/SourceWords.h"
#include "core/stream/MemoryStream.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace kv {

namespace {

using tools::lineError;
using tools::parseFloat;

struct ComponentName {
    const char* name;
    VertexComponent component;
    int32_t numbers; // 0: eight hexadecimal digits
};

// The count selects the value type in parseVertex: 3 a Vector3, 2 a VertexUV, 4 a VertexWeights, 0
// a 32-bit word in hexadecimal. A row with another count needs its own case there, and more than 4
// would overrun the numbers array.
constexpr ComponentName COMPONENTS[] = {
    {"position", VERTEX_POSITION, 3}, {"normal", VERTEX_NORMAL, 3}, {"binormal", VERTEX_BINORMAL, 3},
    {"texcoord0", VERTEX_TEXCOORD0, 2}, {"texcoord1", VERTEX_TEXCOORD1, 2}, {"lightmap", VERTEX_LIGHTMAP, 2},
    {"weights", VERTEX_BLENDWEIGHTS, 4}, {"color", VERTEX_COLOR, 0}, {"indices", VERTEX_BLENDINDICES, 0},
};

// Exactly eight digits without a "0x" prefix, so the value always fits 32 bits: "0000000a" gives
// 10, while "a" is refused.
bool parseHex(const std::string& word, uint32_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return word.size() == 8 && error == std::errc() && end == word.data() + word.size();
}

// Sets the components named on a vertex line; "" or the problem.
std::string parseVertex(std::istringstream& words, KvMeshStream& stream, int32_t index)
{
    std::string name;
    // Components may come in any order. One that is left out is not set here, and one that is
    // named twice keeps the later value.
    while (words >> name) {
        const ComponentName* known = nullptr;
        for (const ComponentName& component : COMPONENTS) {
            if (name == component.name)
                known = &component;
        }
        if (!known)
            return "unknown component [" + name + "]";
        // Tested before the values are read, so a component the format lacks is reported as such
        // even when its values are wrong too.
        if (!stream.has(known->component))
            return "format " + std::to_string(stream.formatId()) + " (" + stream.format().title + ") has no " + name;
        if (known->numbers == 0) {
            std::string word;
            uint32_t value = 0;
            if (!(words >> word) || !parseHex(word, value))
                return name + " takes eight hexadecimal digits";
            stream.set(index, known->component, value);
            continue;
        }
        float numbers[4] = {};
        for (int32_t i = 0; i < known->numbers; ++i) {
            std::string word;
            if (!(words >> word) || !parseFloat(word, numbers[i]))
                return name + " takes " + std::to_string(known->numbers) + " numbers";
        }
        switch (known->numbers) {
        case 3: stream.set(index, known->component, Vector3{numbers[0], numbers[1], numbers[2]}); break;
        case 2: stream.set(index, known->component, VertexUV{numbers[0], numbers[1]}); break;
        // Only the weights, with their four numbers, get here: 0 was handled above, and the table
        // has no other counts.
        default:
            stream.set(index, known->component, VertexWeights{numbers[0], numbers[1], numbers[2], numbers[3]});
            break;
        }
    }
    return "";
}

} // namespace

MeshSourceResult parseMeshSource(const std::string& text)
{
    MeshSourceResult result;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        if (keyword == "format") {
            std::string word;
            int32_t id = -1;
            // A second format would replace the stream and lose the vertices read so far.
            if (result.stream)
                return {nullptr, lineError(number, "a second format line")};
            const bool read = static_cast<bool>(words >> word);
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), id);
            // The number must fill the whole word, so "12x" is refused although 12 could be read
            // from it. When the id is missing, word is empty and the message ends in "not []".
            if (!read || error != std::errc() || end != word.data() + word.size() || !isVertexFormat(id))
                return {nullptr, lineError(number, "format takes a format id from 0 to 48, not [" + word + "]")};
            result.stream = KvMeshStream::create(id, 0);
            continue;
        }
        if (keyword != "vertex")
            return {nullptr, lineError(number, "unknown line [" + keyword + "]")};
        if (!result.stream)
            return {nullptr, lineError(number, "a vertex before the format line")};
        // The vertex exists before its components are parsed. If parseVertex then fails, the
        // half-filled vertex goes away with the whole stream.
        const int32_t index = result.stream->append();
        if (index < 0)
            return {nullptr, lineError(number, "out of memory")};
        const std::string problem = parseVertex(words, *result.stream, index);
        if (!problem.empty())
            return {nullptr, lineError(number, problem)};
    }
    // Reached with no stream when the text holds only blank lines and comments. A format line
    // without vertices is no error.
    if (!result.stream)
        return {nullptr, "no format line"};
    return result;
}

bool writeMeshChunkFile(const KvMeshStream& stream, const std::string& path, std::string& error)
{
    MemoryStream chunk;
    // The chunk is made in memory before the file is opened, so a failure here leaves an existing
    // file alone.
    if (KvMeshStream::writeChunk(stream, chunk) < 0) {
        error = "can't make the chunk";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    // Closing flushes the buffer, so the test below also sees an error that shows only then. It
    // covers a file that did not open as well, since the stream stays failed.
    file.close();
    if (!file) {
        error = "can't write [" + path + "]";
        return false;
    }
    return true;
}

} // namespace kv
