// The manager of one kind of named, shared game data (models, sprites,
// skies, ...). T is the kind's data class: a ResourceData with a header
// reader
//
//     static int32_t T::create(DataStream& stream, std::unique_ptr<T>& out);
//
// that creates the object from the header file and answers bytes read or
// negative, or, for a kind that reads its own file while it is used,
//
//     static int32_t T::create(ResourceSlot& slot, std::unique_ptr<T>& out);
//
// that creates the object for the slot's name, or, for a kind whose header
// reader needs its slot (the name for messages, the packages for files read
// with the header),
//
//     static int32_t T::create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<T>& out);
//
// A and B are the
// loading-progress stages reported while releasing and while allocating;
// NO_PROGRESS_STAGE (17) when the kind has none.
//
// Loading is lazy: an entry starts with its name only; its header is read
// when first needed, its data when the data is needed, and its device objects
// are made under the loading lock when the resource is drawn or allocated.
#pragma once

#include "core/resource/ResourceManagerCore.h"

#include <concepts>
#include <memory>
#include <type_traits>

namespace kv {

template <typename T>
concept HeaderFileData = requires(DataStream& stream, std::unique_ptr<T>& out) {
    { T::create(stream, out) } -> std::same_as<int32_t>;
};

template <typename T>
concept OwnFileData = requires(ResourceSlot& slot, std::unique_ptr<T>& out) {
    { T::create(slot, out) } -> std::same_as<int32_t>;
};

template <typename T>
concept NamedHeaderData = requires(ResourceSlot& slot, DataStream& stream, std::unique_ptr<T>& out) {
    { T::create(slot, stream, out) } -> std::same_as<int32_t>;
};

template <typename T>
concept ResourceDataClass =
    std::derived_from<T, ResourceData> && (HeaderFileData<T> || OwnFileData<T> || NamedHeaderData<T>);

template <ResourceDataClass T, int32_t A, int32_t B>
class KvResourceManager : public ResourceManagerCore {
public:
    using Data = T;
    static constexpr int32_t RELEASE_STAGE = A;
    static constexpr int32_t ALLOCATE_STAGE = B;

    KvResourceManager(ResourceContext& context, const ResourceTypeDescriptor& type)
        : ResourceManagerCore(context, type, readers(), A, B)
    {
    }

    // The entry's data object, null until its header is read.
    static T* dataOf(ResourceEntry& entry) { return static_cast<T*>(entry.slot().data()); }
    static const T* dataOf(const ResourceEntry& entry) { return static_cast<const T*>(entry.slot().data()); }

private:
    static ResourceSlot::Readers readers()
    {
        if constexpr (OwnFileData<T>)
            return {nullptr, &makeFromSlot};
        else if constexpr (NamedHeaderData<T>)
            return {nullptr, nullptr, &readNamedHeader};
        else
            return {&readHeader, nullptr};
    }

    [[nodiscard]] static int32_t readHeader(DataStream& stream, std::unique_ptr<ResourceData>& out)
    {
        std::unique_ptr<T> created;
        const int32_t result = T::create(stream, created);
        out = std::move(created);
        return result;
    }

    [[nodiscard]] static int32_t readNamedHeader(ResourceSlot& slot, DataStream& stream,
                                                 std::unique_ptr<ResourceData>& out)
    {
        std::unique_ptr<T> created;
        const int32_t result = T::create(slot, stream, created);
        out = std::move(created);
        return result;
    }

    [[nodiscard]] static int32_t makeFromSlot(ResourceSlot& slot, std::unique_ptr<ResourceData>& out)
    {
        std::unique_ptr<T> created;
        const int32_t result = T::create(slot, created);
        out = std::move(created);
        return result;
    }
};

} // namespace kv
