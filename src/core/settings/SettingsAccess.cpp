/*
 * Fetches single values from the settings tree by section and key. The lookup yields null for an
 * absent section or key, and the readers then return the caller's default. Text, bool and float
 * are converted by the variable itself, while whole numbers are fetched as text and parsed here.
 */
#include "core/settings/SettingsAccess.h"

#include "core/settings/IniConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kv {

const IniVariable* findSetting(const IniConfig& settings, const char* section, const char* key)
{
    const IniCategory* category = settings.findCategory(section);
    return category ? category->findVariable(key) : nullptr;
}

std::string readTextSetting(const IniConfig& settings, const char* section, const char* key,
                            const std::string& defaultText)
{
    std::string text = defaultText;
    if (const IniVariable* variable = findSetting(settings, section, key))
        variable->readText(text, defaultText);
    return text;
}

bool readBoolSetting(const IniConfig& settings, const char* section, const char* key, bool defaultValue)
{
    bool value = defaultValue;
    if (const IniVariable* variable = findSetting(settings, section, key))
        variable->readBool(value, defaultValue);
    return value;
}

float readFloatSetting(const IniConfig& settings, const char* section, const char* key, float defaultValue)
{
    float value = defaultValue;
    if (const IniVariable* variable = findSetting(settings, section, key))
        variable->readFloat(value, defaultValue);
    return value;
}

int32_t readDecimalSetting(const IniConfig& settings, const char* section, const char* key, int32_t defaultValue)
{
    // With "" as the default, an absent key and a key without a value look alike, and both take
    // defaultValue.
    const std::string text = readTextSetting(settings, section, key, "");
    if (text.empty())
        return defaultValue;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would reject a good
    // number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing text is accepted: "12px" gives 12, "px" the default. The range test catches
    // 3000000000 where long has 64 bits.
    if (end == text.c_str() || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return defaultValue;
    return static_cast<int32_t>(value);
}

} // namespace kv
