// A window of a mapped file: `bytes()` is the first requested byte, `size()`
// the requested length. The mapping itself starts at the aligned offset below
// the requested one, so `base()` may lie before `bytes()`.
//
// A view is made and given back through its FileMap (FileMap::mapView or
// FileMap::mapWindow, then FileMap::unmapView), which counts the views it has
// handed out. A view made by mapView owns its own mapping; one made by
// mapWindow lies inside the map's mapping of the whole file and keeps that
// mapping alive. Destroying a view releases it but cannot give its reference
// back, so the map reports it when it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class FileMapView {
public:
    FileMapView() = default;
    ~FileMapView();
    FileMapView(const FileMapView&) = delete;
    FileMapView& operator=(const FileMapView&) = delete;

    bool mapped() const { return base_ != nullptr; }
    const void* base() const { return base_; }
    const uint8_t* bytes() const { return bytes_; }
    // Writable only when the view came from a map opened in write mode.
    uint8_t* writableBytes() const { return bytes_; }
    int32_t size() const { return size_; }
    // Bytes of the mapping from base().
    size_t mappedLength() const { return length_; }

private:
    friend class FileMap;
    // Unmaps (or lets go of the whole-file mapping) and clears; false when
    // nothing was mapped.
    [[nodiscard]] bool release();

    void* base_ = nullptr;
    size_t length_ = 0;
    uint8_t* bytes_ = nullptr;
    int32_t size_ = 0;
    // Set for a window into a whole-file mapping, which it keeps alive.
    std::shared_ptr<void> wholeFile_;
};

} // namespace kv
