// A failure that repeats with the same cause and the same words, every frame
// say, is logged once: its caller notes each failure and logs it only when
// it is news. A new cause or new words, or a success in between, make the
// next failure news again, so the log tells each change and cannot grow
// without bound from one missing file.
#pragma once

#include <string>
#include <string_view>

namespace kv {

class RepeatedFailure {
public:
    // Notes a failure of `cause` told by `text`; true when it is news (the
    // first, or one whose cause or text differs from the last one's): the
    // caller logs it then, and only then.
    bool fail(std::string_view cause, std::string_view text);
    // Whether the last failure noted, with no success since, had this cause.
    bool repeats(std::string_view cause) const { return failed_ && cause_ == cause; }
    // Whether the last failure noted was news.
    bool lastWasNews() const { return news_; }
    // A success: whatever fails next is news.
    void clear();

private:
    bool failed_ = false;
    bool news_ = false;
    std::string cause_;
    std::string text_;
};

} // namespace kv
