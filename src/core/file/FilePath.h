// A path held as a list of components, so callers replace extensions, join
// partial paths and create missing folders without string surgery.
//
// Both '/' and '\' separate components, because data files and scripts were
// written with '\'. A path that starts with '/' is absolute and keeps a root
// marker; one that starts with a drive form ("C:") keeps the drive as its first
// component. Either replaces what the path held; any other text extends it.
// Components hold at most 127 characters; '..' is kept, not resolved.
#pragma once

#include <string>
#include <vector>

namespace kv {

class FilePath {
public:
    static constexpr size_t MAX_COMPONENT = 127;
    static constexpr size_t MAX_TEXT = 2047;

    FilePath() = default;
    explicit FilePath(const std::string& text) { parse(text); }

    void parse(const std::string& text);
    // The first n components joined with '/' (all when n < 0), with the root
    // marker of an absolute path in front.
    std::string join(int n = -1) const;
    // Appends the components of other; an empty path also takes its root.
    void append(const FilePath& other);
    // Cuts the last component at its last '.'.
    void removeExtension();
    // removeExtension, then appends `extension` (with its own dot).
    void replaceExtension(const std::string& extension);
    // Creates the missing folders of a path that names a file; the last
    // component is never created.
    [[nodiscard]] bool createDirectories() const;

    int count() const { return static_cast<int>(components_.size()); }
    const std::string& component(int index) const { return components_[static_cast<size_t>(index)]; }
    bool absolute() const { return absolute_; }
    bool empty() const { return components_.empty(); }
    void clear();

private:
    std::vector<std::string> components_;
    bool absolute_ = false;
};

[[nodiscard]] bool createPathDirectories(const std::string& text);
// An existing entry that is not a folder.
bool fileExists(const std::string& text);

} // namespace kv
