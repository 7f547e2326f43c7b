// The state of one named resource: its data object, its name, how far it has
// come and the texts of its kind.
//
// A slot moves from name only (unavailable when its header file is missing)
// to header read, to data read, to device objects allocated, and back through
// deallocate and release. A load that fails leaves the slot unavailable for
// good, so a broken file is reported once and never retried; only a failed
// allocation may be tried again. Every successful load restarts the world
// clock, so the time spent loading never reaches the game.
#pragma once

#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceData.h"
#include "core/resource/ResourceTypeDescriptor.h"
#include "core/util/StringUtils.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kv {

class DataStream;

enum ResourceSlotFlag : int32_t {
    SLOT_HEADER = 0x2,
    SLOT_DATA = 0x4,
    SLOT_ALLOCATED = 0x100,
    SLOT_DEBUG_ALLOCATED = 0x200,
    // Missing header file, a load running, or a load that failed.
    SLOT_UNAVAILABLE = 0x8000,
    // The owner made replacement data for a missing file; pushing is allowed.
    SLOT_SUBSTITUTE = 0x100000,
};

class ResourceSlot {
public:
    // Creates the kind's data object from its header file and stores it in
    // `out`; bytes read or negative.
    using HeaderReader = int32_t (*)(DataStream& stream, std::unique_ptr<ResourceData>& out);
    // For a kind that reads its file itself while it is used (movies, read a
    // block at a time as they play): creates the data object for the slot's
    // name without a header file loaded; bytes read or negative.
    using OwnFileReader = int32_t (*)(ResourceSlot& slot, std::unique_ptr<ResourceData>& out);
    // A header reader that also needs the slot: its name for messages, or the
    // packages for files that go with the header.
    using NamedHeaderReader = int32_t (*)(ResourceSlot& slot, DataStream& stream, std::unique_ptr<ResourceData>& out);
    // A kind has one of the three.
    struct Readers {
        HeaderReader header = nullptr;
        OwnFileReader ownFile = nullptr;
        NamedHeaderReader named = nullptr;
    };
    static constexpr size_t MAX_NAME_LENGTH = NAME_CAPACITY - 1;

    ResourceSlot(ResourceContext& context, const ResourceTypeDescriptor& type, Readers readers);
    ResourceSlot(const ResourceSlot&) = delete;
    ResourceSlot& operator=(const ResourceSlot&) = delete;

    // Takes the name (at most MAX_NAME_LENGTH characters, cut at a NUL) and
    // looks the header file up; a missing one makes the slot unavailable and
    // is reported when `report` holds. A kind without files has nothing to
    // look up.
    void create(std::string_view name, bool report);

    // Reads the header from `stream`, or from the packages when null (a kind
    // that reads its own file makes its data object instead).
    [[nodiscard]] bool loadHeader(DataStream* stream);
    [[nodiscard]] bool loadData();
    // Loads the data when needed, then creates the device objects under the
    // loading lock.
    [[nodiscard]] bool allocate();
    // Frees the device objects and the data; the header stays.
    void deallocate();
    // Back to name only.
    void release();
    // Reports what is still loaded or allocated when the slot goes away.
    void checkReleased() const;

    ResourceData* data() { return data_.get(); }
    const ResourceData* data() const { return data_.get(); }
    // For kinds whose data is made at run time rather than read.
    void setData(std::unique_ptr<ResourceData> data) { data_ = std::move(data); }

    const char* name() const { return name_; }
    std::string_view nameView() const { return {name_, nameLength_}; }
    int32_t flags() const { return flags_; }
    bool has(int32_t bits) const { return (flags_ & bits) != 0; }
    void setFlags(int32_t bits) { flags_ |= bits; }
    void clearFlags(int32_t bits) { flags_ &= ~bits; }

    const ResourceTypeDescriptor& type() const { return *type_; }
    const char* title() const { return type_->title; }
    const char* kind() const { return type_->kind; }
    ResourceContext& context() const { return *context_; }

private:
    [[nodiscard]] bool readHeader(DataStream* stream);
    [[nodiscard]] bool readData();
    void loaded(int32_t bit);

    ResourceContext* context_;
    const ResourceTypeDescriptor* type_;
    Readers readers_;
    std::unique_ptr<ResourceData> data_;
    char name_[NAME_CAPACITY] = {};
    size_t nameLength_ = 0;
    int32_t flags_ = 0;
};

} // namespace kv
