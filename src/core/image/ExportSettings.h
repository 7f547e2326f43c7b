// The quality of exported JPEG images, a process-wide start-up setting
// (section "export", key "jpg_quality"). 0 until a value is read.
//
// The settings reader of the start-up sequence looks the key up and, when it
// is present, hands its text to applyExportQualitySetting; an absent key keeps
// the value.
#pragma once

#include <string_view>

namespace kv {

inline constexpr const char* EXPORT_SETTINGS_SECTION = "export";
inline constexpr const char* EXPORT_QUALITY_KEY = "jpg_quality";

float exportQuality();
void setExportQuality(float quality);

// Parses the setting's text with the tolerant number parser; a text that is
// not a number logs an error and keeps the value. False in that case.
[[nodiscard]] bool applyExportQualitySetting(std::string_view text);

} // namespace kv
