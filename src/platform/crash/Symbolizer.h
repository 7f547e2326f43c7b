// Names code addresses of the running process: function, source file and
// line where debug information has them, else module and symbol. Allocates
// and reads files, so a crash report uses it only after its raw part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {

class Symbolizer {
public:
    Symbolizer();
    ~Symbolizer();
    Symbolizer(const Symbolizer&) = delete;
    Symbolizer& operator=(const Symbolizer&) = delete;

    // One stack line for the instruction at `address`:
    //   "file (line): function" when the source line is known, else
    //   "address (module): file: function", with "(... not available)" for
    //   each missing part.
    std::string describe(uintptr_t address) const;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

} // namespace kv::platform
