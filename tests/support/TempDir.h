// A fresh folder under the system's temp folder, removed with everything in
// it when the test ends.
#pragma once

#include <string>

namespace kv::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;
    // Writes bytes to path()/relative, creating its folders.
    void write(const std::string& relative, const std::string& bytes) const;
    // The whole file, or "" when it is missing.
    std::string read(const std::string& relative) const;
    // Puts a Unix socket at path()/relative, creating its folders: an entry
    // that exists and is no folder, yet that no user can open, root
    // included (permissions do not stop root). False when that failed.
    bool makeUnopenable(const std::string& relative) const;

private:
    std::string path_;
};

} // namespace kv::test
