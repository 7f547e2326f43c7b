// One section of the settings tree: its keys sorted by name (byte-wise, case
// sensitive) and the comment lines written before its header.
#pragma once

#include "core/log/Logger.h"
#include "core/settings/IniVariable.h"

#include <map>
#include <string>

namespace kv {

class IniCategory {
public:
    // Names are significant to 127 characters.
    static constexpr size_t MAX_NAME = 127;

    explicit IniCategory(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::string& comment() const { return comment_; }

    // The key of that name, made (with no value and no comment) when missing;
    // a key made here is locked when `lockWhenCreated` holds. The lock of an
    // existing key is never changed here.
    IniVariable& variable(const std::string& name, bool lockWhenCreated = false);
    // The key of that name, or null; never makes one.
    const IniVariable* findVariable(const std::string& name) const;
    const std::map<std::string, IniVariable>& variables() const { return variables_; }

    // Replaces the comment with CR LF and the new comment lines.
    void setComment(const char* format, ...) KV_PRINTF_FORMAT(2, 3);

private:
    friend class IniConfig;
    void setCommentText(std::string text) { comment_ = std::move(text); }

    std::string name_;
    std::string comment_;
    std::map<std::string, IniVariable> variables_;
};

// A name cut to the 127 characters that count.
std::string iniName(const std::string& name);

} // namespace kv
