// Switching the numeric locale of the process to one with a decimal comma,
// so tests can show that number parsing and formatting never depend on it.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

namespace kv::test {

// Restores the numeric locale of the process when the test ends.
class NumericLocaleGuard {
public:
    NumericLocaleGuard() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~NumericLocaleGuard() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    NumericLocaleGuard(const NumericLocaleGuard&) = delete;
    NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;

private:
    std::string saved_;
};

// Switches to the first installed locale with a decimal comma; false when
// there is none. Tests then fail: scripts/test-all.sh builds one and points
// LOCPATH at it.
inline bool useDecimalCommaLocale()
{
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                      "ru_RU.UTF-8", "ru_RU.utf8", "it_IT.UTF-8",  "es_ES.UTF-8"};
    for (const char* name : candidates) {
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
            return true;
    }
    return false;
}

inline constexpr const char* NO_DECIMAL_COMMA_LOCALE =
    "no locale with a decimal comma is installed: build one with scripts/test-all.sh and set LOCPATH to it";

} // namespace kv::test
