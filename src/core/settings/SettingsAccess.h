// Reading one setting without declaring it: a missing section or key gives
// the default and leaves the settings tree as it was.
#pragma once

#include <string>

namespace kv {

class IniConfig;
class IniVariable;

const IniVariable* findSetting(const IniConfig& settings, const char* section, const char* key);
std::string readTextSetting(const IniConfig& settings, const char* section, const char* key,
                            const std::string& defaultText);
bool readBoolSetting(const IniConfig& settings, const char* section, const char* key, bool defaultValue);
float readFloatSetting(const IniConfig& settings, const char* section, const char* key, float defaultValue);

} // namespace kv
