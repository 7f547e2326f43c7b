/*
 * Writes a light set as its full record and reads one back from a stream that may end early. Both
 * directions go through the fields in the same order: name, flags, exterior block, interior block,
 * shadow values. Writing puts out each field, while reading stops at the first field that the
 * stream can't fill, and the rest of the record keeps its earlier values.
 */
#include "core/resource/kinds/LightSet.h"

#include "core/stream/DataStream.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>

namespace kv {
namespace {

void writeLightingBlock(FieldWriter& out, const LightingBlock& block)
{
    // This order is that of the members of LightingBlock and of LeadingFieldReader::block; six
    // colours of three floats make 72 bytes.
    for (const auto* colour : {&block.global, &block.main, &block.ambient, &block.diffuse, &block.specular, &block.env})
        out((*colour)[0])((*colour)[1])((*colour)[2]);
}

// Reads whole values only, while the stream holds them: a compiled light set
// shorter than the record fills its leading fields and no field in part.
class LeadingFieldReader {
public:
    explicit LeadingFieldReader(DataStream& stream) : stream_(stream) {}

    template <typename T>
    LeadingFieldReader& operator()(T& value)
    {
        if (stopped_ || result_ < 0)
            return *this;
        // With 130 bytes in the stream the name takes 128, the flags need 4 and find 2, so reading
        // stops with the result 128, which is no failure.
        if (stream_.size() - stream_.tell() < static_cast<int32_t>(sizeof(T))) {
            stopped_ = true;
            return *this;
        }
        // Read into a local first, so that a failed or short read leaves the field as it was.
        T read{};
        const int32_t moved = stream_.readValue(read);
        if (moved != static_cast<int32_t>(sizeof(T))) {
            result_ = moved < 0 ? moved : -1;
            return *this;
        }
        value = read;
        result_ += moved;
        return *this;
    }

    LeadingFieldReader& colour(std::array<float, 3>& value) { return (*this)(value[0])(value[1])(value[2]); }
    LeadingFieldReader& block(LightingBlock& block)
    {
        return colour(block.global).colour(block.main).colour(block.ambient).colour(block.diffuse)
            .colour(block.specular).colour(block.env);
    }
    int32_t result() const { return result_; }

private:
    DataStream& stream_;
    int32_t result_ = 0;
    bool stopped_ = false;
};

} // namespace

std::string_view LightSet::nameView() const
{
    // The search leaves out the last byte, so a name without a zero before it gives a view of
    // NAME_CAPACITY - 1 characters.
    return {name, static_cast<size_t>(std::find(name, name + NAME_CAPACITY - 1, '\0') - name)};
}

int32_t LightSet::write(DataStream& stream) const
{
    FieldWriter out(stream);
    for (const char c : name)
        out(static_cast<uint8_t>(c));
    out(flags);
    writeLightingBlock(out, exterior);
    writeLightingBlock(out, interior);
    out(shadowPower)(shadowDensity)(shadowLength)(shadowSoft);
    out(shadowColor[0])(shadowColor[1])(shadowColor[2]);
    return out.result();
}

int32_t LightSet::readLeading(DataStream& stream)
{
    LeadingFieldReader in(stream);
    for (char& c : name)
        in(c);
    // The stream may fill the whole array without a zero, so the end is set here.
    name[NAME_CAPACITY - 1] = '\0';
    in(flags).block(exterior).block(interior);
    in(shadowPower)(shadowDensity)(shadowLength)(shadowSoft).colour(shadowColor);
    return in.result();
}

} // namespace kv
