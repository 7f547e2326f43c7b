// Settings files: game.ini and user.ini, setup.ini written back and re-read.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/settings/IniConfig.h"

namespace kv::fuzz {

void fuzzIniText(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const std::string path = input.file("game.ini");
    if (path.empty())
        return;
    IniConfig settings;
    // Read locked as game.ini is, then again with the weaker rule of setup.ini.
    (void)settings.readFile(path, true);
    (void)settings.readFile(path, false);
    for (const auto& [sectionName, section] : settings.categories()) {
        for (const auto& [key, variable] : section.variables()) {
            std::string text;
            float number = 0.0f;
            bool flag = false;
            (void)variable.readText(text, "");
            (void)variable.readFloat(number, 0.0f);
            (void)variable.readBool(flag, false);
        }
    }
    // What the settings write back must read again.
    for (const bool writeLocked : {true, false}) {
        MemoryStream written;
        if (settings.write(written, writeLocked) < 0)
            continue;
        written.setPosition(0);
        IniConfig reread;
        (void)reread.parse(written, true);
    }
}

} // namespace kv::fuzz
