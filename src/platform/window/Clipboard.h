// The desktop's clipboard as UTF-8 text. The engine converts to and from its
// own 8-bit code page; the platform only moves text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kv::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The clipboard's text cut to at most `maxBytes` bytes, never inside a
    // character; empty when the clipboard holds no text or cannot be read.
    std::optional<std::string> text(size_t maxBytes);
    // Replaces the clipboard's contents; failures are silent.
    virtual void setText(const std::string& utf8) = 0;

protected:
    virtual std::optional<std::string> readText() = 0;
};

// `text` cut to at most `maxBytes` bytes, backing off to the start of a
// UTF-8 sequence so no character is split.
std::string cutUtf8(const std::string& text, size_t maxBytes);

// A clipboard in memory, for tests.
class FakeClipboard final : public Clipboard {
public:
    void setText(const std::string& utf8) override { content_ = utf8; }
    void clear() { content_.reset(); }

protected:
    std::optional<std::string> readText() override { return content_; }

private:
    std::optional<std::string> content_;
};

} // namespace kv::platform
