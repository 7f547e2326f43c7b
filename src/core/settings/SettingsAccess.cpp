#include "core/settings/SettingsAccess.h"

#include "core/settings/IniConfig.h"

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

} // namespace kv
