/*
 * Reads and writes the pieces of a package directory: strings with a length in front, file entries
 * and the four strings of a group. The functions work field by field on a DataStream and add up
 * the results through accumulate, so a caller gets either the total or the first error. Readers
 * and writers must list the same fields in the same order, because nothing in the stream marks
 * where a field begins. Length limits are checked on both sides.
 */
#include "core/package/PackageFormat.h"

#include "core/package/PackageFileEntry.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"

namespace kv {
namespace {

// Adds a read or write result to a running total; false at the first
// negative one, which then stands in `total`.
bool accumulate(int32_t& total, int32_t result)
{
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

// All or nothing: if 5 bytes are wanted and 3 arrive, the text is cleared and -1 returned, while a
// negative stream result is passed on. Length 0 does not touch the stream.
int32_t readBytes(DataStream& stream, std::string& text, size_t length)
{
    text.assign(length, '\0');
    if (length == 0)
        return 0;
    const int32_t got = stream.read(text.data(), static_cast<int32_t>(length));
    if (got != static_cast<int32_t>(length)) {
        text.clear();
        return got < 0 ? got : -1;
    }
    return got;
}

} // namespace

namespace package {

// Extension ".ogg" with mask "voice" gives ".ogg@voice"; without a mask the key is the extension
// alone.
std::string groupKey(const std::string& extension, const std::string& mask)
{
    return mask.empty() ? extension : extension + "@" + mask;
}

// Splits at the first '@', so ".a@b@c" gives ".a" and "b@c". It undoes groupKey as long as the
// extension holds no '@'.
void splitGroupKey(const std::string& key, std::string& extension, std::string& mask)
{
    const size_t at = key.find('@');
    extension = key.substr(0, at);
    // The test is needed because npos + 1 wraps to 0, which would make the whole key the mask.
    mask = at == std::string::npos ? std::string() : key.substr(at + 1);
}

// Expects a 16-bit length and then the bytes without a terminator, so "abc" takes 2 + 3 = 5 bytes.
int32_t readString(DataStream& stream, std::string& text, size_t maxLength)
{
    text.clear();
    uint16_t length = 0;
    int32_t total = 0;
    if (!accumulate(total, readExactValue(stream, length)))
        return total;
    // Tested before the text is sized, so a damaged length cannot cause a larger allocation than
    // the caller allows. The stream is then left just behind the length.
    if (length > maxLength)
        return ERROR_FORMAT;
    // The returned bool can be dropped, since `total` already holds the sum or the error.
    accumulate(total, readBytes(stream, text, length));
    return total;
}

int32_t writeString(DataStream& stream, const std::string& text)
{
    // Must come before the cast, which would turn a size of 65536 into length 0.
    if (text.size() > UINT16_MAX)
        return ERROR_FORMAT;
    const auto length = static_cast<uint16_t>(text.size());
    int32_t total = 0;
    if (!accumulate(total, writeExactValue(stream, length)))
        return total;
    if (length > 0)
        accumulate(total, writeExact(stream, text.data(), length));
    return total;
}

} // namespace package

// The fixed fields take 26 bytes, so an entry named "hello" takes 31. `flags` and `view` are
// run-time state and not stored. After an error the entry may be partly filled.
int32_t readPackageFileEntry(DataStream& stream, PackageFileEntry& entry)
{
    int32_t total = 0;
    uint16_t nameLength = 0;
    if (!accumulate(total, readExactValue(stream, entry.package)) ||
        !accumulate(total, readExactValue(stream, entry.number)) ||
        !accumulate(total, readExactValue(stream, entry.reserved16)) ||
        !accumulate(total, readExactValue(stream, nameLength)))
        return total;
    if (nameLength > PackageFileEntry::MAX_NAME)
        return package::ERROR_FORMAT;
    if (!accumulate(total, readBytes(stream, entry.name, nameLength)) ||
        !accumulate(total, readExactValue(stream, entry.offset)) ||
        !accumulate(total, readExactValue(stream, entry.size)) ||
        !accumulate(total, readExactValue(stream, entry.reserved32)))
        return total;
    accumulate(total, readExactValue(stream, entry.time));
    return total;
}

int32_t writePackageFileEntry(DataStream& stream, const PackageFileEntry& entry)
{
    // Refused before anything is written, so the stream is untouched in this case.
    if (entry.name.size() > PackageFileEntry::MAX_NAME)
        return package::ERROR_FORMAT;
    const auto nameLength = static_cast<uint16_t>(entry.name.size());
    int32_t total = 0;
    if (!accumulate(total, writeExactValue(stream, entry.package)) ||
        !accumulate(total, writeExactValue(stream, entry.number)) ||
        !accumulate(total, writeExactValue(stream, entry.reserved16)) ||
        !accumulate(total, writeExactValue(stream, nameLength)))
        return total;
    if (nameLength > 0 && !accumulate(total, writeExact(stream, entry.name.data(), nameLength)))
        return total;
    if (!accumulate(total, writeExactValue(stream, entry.offset)) ||
        !accumulate(total, writeExactValue(stream, entry.size)) ||
        !accumulate(total, writeExactValue(stream, entry.reserved32)))
        return total;
    accumulate(total, writeExactValue(stream, entry.time));
    return total;
}

int32_t readPackageStrings(DataStream& stream, package::GroupStrings& strings)
{
    int32_t total = 0;
    for (std::string* text : {&strings.key, &strings.extension, &strings.mask, &strings.source}) {
        if (!accumulate(total, package::readString(stream, *text, package::MAX_GROUP_STRING)))
            return total;
    }
    return total;
}

// The size is checked string by string, so those before an overlong one are already in the stream
// when the error returns. The limit is the one readPackageStrings applies.
int32_t writePackageStrings(DataStream& stream, const package::GroupStrings& strings)
{
    int32_t total = 0;
    for (const std::string* text : {&strings.key, &strings.extension, &strings.mask, &strings.source}) {
        if (text->size() > package::MAX_GROUP_STRING)
            return package::ERROR_FORMAT;
        if (!accumulate(total, package::writeString(stream, *text)))
            return total;
    }
    return total;
}

} // namespace kv
