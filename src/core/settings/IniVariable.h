// One key of a settings section: a value text, the comment lines written
// before it, and a lock. Keys read from game.ini or user.ini are locked: the
// program cannot change them and never writes them back to setup.ini.
#pragma once

#include "core/log/Logger.h"

#include <cstdint>
#include <string>

namespace kv {

class IniVariable {
public:
    IniVariable(std::string name, bool locked) : name_(std::move(name)), locked_(locked) {}

    const std::string& name() const { return name_; }
    bool locked() const { return locked_; }
    // The value text; "" when the key has no value.
    const std::string& value() const { return value_; }
    bool hasValue() const { return !value_.empty(); }
    // Comment lines, each ";..." and ending in CR LF.
    const std::string& comment() const { return comment_; }

    // Typed reads: none of them changes the key.
    // out = the value, or the default when there is none. Always true.
    bool readText(std::string& out, const std::string& defaultText) const;
    // The value as a number (a comma or a point as decimal mark; -12345.0
    // for anything else). True when out changed.
    bool readFloat(float& out, float defaultValue) const;
    // yes, true, on, enable, use and ok in any case are true; any other
    // value is false. True when out changed.
    bool readBool(bool& out, bool defaultValue) const;
    // The index of the value among `names`, compared without case; without a
    // value the name at the default index is looked up. An unknown word is
    // logged and gives the default index. Returns what out holds.
    int32_t asEnum(int32_t& out, int32_t defaultIndex, const char* const* names, int32_t nameCount) const;

    // Setters do nothing on a locked key. An empty text removes the value.
    void setValue(const std::string& text);
    void setBool(bool value);
    // printf into the value (the setup writers use "%.02f" and "%i").
    void formatValue(const char* format, ...) KV_PRINTF_FORMAT(2, 3);

    // Comment setters ignore the lock. The text becomes comment lines: ';'
    // first, each line break a new ';' line, CR LF at the end.
    // New lines in front of the old comment.
    void addComment(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    // New lines after the old comment.
    void appendComment(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    // Only the new lines.
    void setComment(const char* format, ...) KV_PRINTF_FORMAT(2, 3);

private:
    friend class IniConfig;
    // The file readers set values of locked keys too.
    void storeValue(const std::string& text) { value_ = text; }
    void lock() { locked_ = true; }
    void setCommentText(std::string text) { comment_ = std::move(text); }

    std::string name_;
    bool locked_;
    std::string value_;
    std::string comment_;
};

// Turns a text into comment lines: ';' first, each LF a CR LF and ';', each
// CR dropped, CR LF at the end.
std::string commentLines(const std::string& text);

} // namespace kv
