// A modal message for the user when the game cannot go on (the second copy of
// the game, for one). Shown as a window when a display can be opened, else
// written to standard error, so the message is never silently lost.
#pragma once

#include <string>
#include <vector>

namespace kv::platform {

enum class MessageBoxOutcome {
    SHOWN,          // the user saw (and closed) a window
    WRITTEN_STDERR, // no display: the text went to standard error
};

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // One OK button; returns once the user has closed it.
    virtual MessageBoxOutcome showError(const std::string& caption, const std::string& text) = 0;
};

// SDL's simple message box. Headless surroundings (no display variable, or a
// video driver without a screen selected, as in tests) skip the window
// entirely, since nobody could close it.
MessageBox& systemMessageBox();

// Records the messages instead of showing them.
class FakeMessageBox final : public MessageBox {
public:
    struct Shown {
        std::string caption;
        std::string text;
    };
    MessageBoxOutcome showError(const std::string& caption, const std::string& text) override
    {
        shown.push_back({caption, text});
        return MessageBoxOutcome::SHOWN;
    }
    std::vector<Shown> shown;
};

} // namespace kv::platform
