/*
 * Splits a request on a lowered copy, so a refusal logs the text as it was given.
 */
#include "core/util/DialogRequest.h"

#include "core/log/Logger.h"

namespace kv {

bool parseDialogRequest(const std::string& request, std::string& dialog, std::string& label)
{
    const size_t dot = request.find('.');
    if (dot == std::string::npos)
        return logger().error("Invalid dialog label Name: must be [dialog.label], but [%s]", request.c_str());
    std::string lower = request;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "Shop.Intro.Two" gives "shop" and "intro.two"; a lone "." gives two empty strings.
    dialog = lower.substr(0, dot);
    label = lower.substr(dot + 1);
    return true;
}

} // namespace kv
