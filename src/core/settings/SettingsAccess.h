// Reading one setting without declaring it: a missing section or key gives
// the default and leaves the settings tree as it was.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class IniConfig;
class IniVariable;

const IniVariable* findSetting(const IniConfig& settings, const char* section, const char* key);
std::string readTextSetting(const IniConfig& settings, const char* section, const char* key,
                            const std::string& defaultText);
bool readBoolSetting(const IniConfig& settings, const char* section, const char* key, bool defaultValue);
float readFloatSetting(const IniConfig& settings, const char* section, const char* key, float defaultValue);
// A whole number in decimal; a key that is absent, not a number or beyond
// 32 bits keeps the default.
int32_t readDecimalSetting(const IniConfig& settings, const char* section, const char* key, int32_t defaultValue);

} // namespace kv
