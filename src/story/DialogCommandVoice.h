// The names a dialog's voice command goes by. Its voice text (the command's
// text, or the phrase id when that is empty) is a group and a name split at
// the first backslash, "keeper\hello": the subtitle events carry both, the
// speaking model plays the whole path, and a voice without a speaker plays
// as the scene sound "<dialog full name>.<name>".
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct DialogVoiceName {
    // False for a voice text without a backslash: group and name are empty.
    bool valid = false;
    std::string group;
    std::string name;

    // "<group>\<name>".
    std::string path() const { return group + '\\' + name; }
    // The scene sound of a voice without a speaker.
    std::string soundName(const std::string& dialogFullName) const { return dialogFullName + '.' + name; }
};

// Splits a voice text; one without a backslash logs "INVALID dialog phrase
// voice name [%s]" and gives empty parts.
DialogVoiceName splitDialogVoice(const std::string& voiceText);

// The scene sound a sound command of phrase `phraseIndex` plays:
// "<dialog full name>.<file>.<phrase index>".
std::string dialogSoundName(const std::string& dialogFullName, const std::string& file, int32_t phraseIndex);

} // namespace kv
