/*
 * Turns path text into a list of components and back, and uses that list to change extensions and
 * create folders. parse fills components_ and absolute_, and join rebuilds text from them with '/'
 * whatever separator came in. createDirectories passes growing prefixes from join to the platform
 * layer.
 */
#include "core/file/FilePath.h"

#include "core/log/Logger.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace kv {
namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool startsWithDrive(const std::string& text)
{
    return text.size() >= 2 && !isSeparator(text[0]) && text[1] == ':';
}

} // namespace

void FilePath::clear()
{
    components_.clear();
    absolute_ = false;
}

void FilePath::parse(const std::string& source)
{
    // Empty or overlong text leaves the held path unchanged, as does text made only of quotes.
    if (source.empty() || source.size() > MAX_TEXT)
        return;
    std::string text;
    text.reserve(source.size());
    for (const char c : source) {
        if (c != '"')
            text += c;
    }
    if (text.empty())
        return;
    if (isSeparator(text[0])) {
        clear();
        absolute_ = true;
    } else if (startsWithDrive(text)) {
        clear();
    }
    // Empty runs between separators are dropped, so "a//b\c" gives a, b and c.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        if (end > start)
            components_.push_back(text.substr(start, std::min(end - start, MAX_COMPONENT)));
        start = end + 1;
    }
}

std::string FilePath::join(int n) const
{
    const int total = count();
    // An n past the end also means the whole path.
    if (n < 0 || n > total)
        n = total;
    std::string text = absolute_ ? "/" : "";
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += '/';
        text += components_[static_cast<size_t>(i)];
    }
    return text;
}

void FilePath::append(const FilePath& other)
{
    // An empty path becomes the other one, root included.
    if (components_.empty() && !absolute_)
        absolute_ = other.absolute_;
    components_.insert(components_.end(), other.components_.begin(), other.components_.end());
}

void FilePath::removeExtension()
{
    if (components_.empty())
        return;
    std::string& last = components_.back();
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos)
        return;
    // "a.tar.gz" becomes "a.tar". A name such as ".tga" becomes empty but stays in the list, so
    // replaceExtension still has a component to extend.
    last.resize(dot);
    if (last.empty())
        logger().error("FILEPATH [%s] DELETED TO NULL", join().c_str());
}

void FilePath::replaceExtension(const std::string& extension)
{
    if (components_.empty())
        return;
    removeExtension();
    std::string& last = components_.back();
    last += extension;
    if (last.size() > MAX_COMPONENT)
        last.resize(MAX_COMPONENT);
}

bool FilePath::createDirectories() const
{
    // Find the deepest folder that exists; the root of an absolute path always does.
    int existing = -1;
    // For "/a/b/f.txt" this tries "/a/b", then "/a", then "/". A relative path stops at its first
    // component, because join(0) would be empty, so that first folder must already exist.
    for (int i = count() - 1; i >= (absolute_ ? 0 : 1); --i) {
        if (platform::directoryExists(join(i))) {
            existing = i;
            break;
        }
    }
    if (existing < 0)
        return false;
    // Parents come before children, since each folder is made inside the previous one.
    for (int i = existing + 1; i <= count() - 1; ++i) {
        if (!platform::createDirectory(join(i)))
            return false;
    }
    return true;
}

bool createPathDirectories(const std::string& text)
{
    return FilePath(text).createDirectories();
}

bool fileExists(const std::string& text)
{
    return platform::fileExists(text);
}

} // namespace kv
