// A file opened for mapping, from which views of any of its regions are made.
// The resource database keeps one per package file and maps the regions it
// decompresses. Views are counted: each mapView takes a reference and each
// unmapView gives it back, so closing a map with views still out is reported.
//
// Every failure is logged once and answered with false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

namespace platform {
class FileMapping;
}

class FileMapView;

class FileMap {
public:
    FileMap();
    ~FileMap();
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;

    [[nodiscard]] bool open(const std::string& name, bool writeMode);
    // Closes the mapping; views still counted are reported (they stay
    // readable until they are destroyed, but are no longer counted).
    void close();
    // Maps `size` bytes at `offset` into `view` (unmapping what it held). The
    // region must lie inside the file. Takes a reference.
    [[nodiscard]] bool mapView(FileMapView& view, int64_t offset, int32_t size);
    // The same view without a system call per view: the whole file is mapped
    // once (read-only maps only) and the view points into that mapping. The
    // package loader takes its views this way.
    [[nodiscard]] bool mapWindow(FileMapView& view, int64_t offset, int32_t size);
    // Unmaps a view made by this map and gives its reference back; false when
    // the view was not mapped.
    [[nodiscard]] bool unmapView(FileMapView& view);

    bool isOpen() const { return mapping_ != nullptr; }
    bool writeMode() const { return writeMode_; }
    int32_t references() const { return references_; }
    // Bytes of the file now, or -1 when closed.
    int64_t fileSize() const;

private:
    // Logs and refuses a region outside the file as it is now: touching a
    // mapped page past the end of a file kills the process.
    bool regionInFile(int64_t offset, int32_t size, int64_t& fileBytes) const;

    std::unique_ptr<platform::FileMapping> mapping_;
    std::shared_ptr<void> wholeFile_;
    int64_t wholeLength_ = 0;
    bool writeMode_ = false;
    int32_t references_ = 0;
};

} // namespace kv
