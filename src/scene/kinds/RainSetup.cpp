/*
 * Writes and reads the rain settings field by field, with both directions keeping one shared
 * order.
 */
#include "scene/kinds/RainSetup.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/util/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace kv {

void RainSetup::setTexture(char (&field)[TEXTURE_CAPACITY], std::string_view name)
{
    copyString128(field, name);
}

// Any change in order or type here must be made in readFields too, or later values shift. The
// numeric fields take 116 bytes and the two names 128 each, 372 in all.
void writeFields(FieldWriter& out, const RainSetup& s)
{
    out(s.intensity)(s.dropScaleMin)(s.dropScaleMax)(s.dropLength)(s.dropVariants)(s.textureColumns);
    out(s.samplesPerUnit)(s.dropParam1)(s.dropParam2)(s.reserved1)(s.dropSpeed)(s.dropColour)(s.reserved2);
    out(s.rippleParam1)(s.rippleParam2)(s.rippleFalloff)(s.rippleSpeed)(s.rippleColour)(s.reserved3);
    out(s.boundsMin)(s.boundsMax);
    // The whole arrays are stored, not just the text, which keeps the record's size fixed.
    out.bytes(s.dropTexture, RainSetup::TEXTURE_CAPACITY).bytes(s.rippleTexture, RainSetup::TEXTURE_CAPACITY);
}

// Values arrive as stored; no range is applied here, not even to samplesPerUnit.
void readFields(FieldReader& in, RainSetup& s)
{
    in(s.intensity)(s.dropScaleMin)(s.dropScaleMax)(s.dropLength)(s.dropVariants)(s.textureColumns);
    in(s.samplesPerUnit)(s.dropParam1)(s.dropParam2)(s.reserved1)(s.dropSpeed)(s.dropColour)(s.reserved2);
    in(s.rippleParam1)(s.rippleParam2)(s.rippleFalloff)(s.rippleSpeed)(s.rippleColour)(s.reserved3);
    in(s.boundsMin)(s.boundsMax);
    in.bytes(s.dropTexture, RainSetup::TEXTURE_CAPACITY).bytes(s.rippleTexture, RainSetup::TEXTURE_CAPACITY);
}

} // namespace kv
