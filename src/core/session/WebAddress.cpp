/*
 * Checks that a text is an http or https address and only then hands it to the launcher; both
 * refusal and a failed start are logged.
 */
#include "core/session/WebAddress.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <algorithm>

namespace kv {
namespace {

// ASCII only: the process locale must not decide what a scheme is.
bool startsWithoutCase(const std::string& text, const std::string& prefix)
{
    // The size test comes first, since std::equal would otherwise read past the end of a shorter
    // text.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

size_t schemeLength(const std::string& address)
{
    for (const std::string scheme : {"http://", "https://"}) {
        if (startsWithoutCase(address, scheme))
            return scheme.size();
    }
    return 0;
}

bool isPlainCharacter(char c)
{
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and be
    // refused as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F;
}

} // namespace

bool isWebAddress(const std::string& address)
{
    const size_t scheme = schemeLength(address);
    return scheme > 0 && address.size() > scheme && std::all_of(address.begin(), address.end(), isPlainCharacter);
}

bool openWebAddress(const std::string& address, platform::WebLauncher& launcher)
{
    if (!isWebAddress(address))
        return logger().error("Can't open web address [%s]: only http and https addresses are opened",
                              address.c_str());
    if (!launcher.open(address))
        return logger().error("Can't open web address [%s]: the browser could not be started", address.c_str());
    return true;
}

} // namespace kv
