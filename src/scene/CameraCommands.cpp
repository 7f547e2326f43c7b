#include "scene/CameraCommands.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <sstream>

namespace kv {

bool parseCameraCommands(const std::string& text, std::vector<CameraCommand>& out)
{
    out.clear();
    std::vector<CameraCommand> commands;
    std::istringstream list(text);
    std::string item;
    while (std::getline(list, item, ';')) {
        std::istringstream words(item);
        CameraCommand command;
        if (!(words >> command.name))
            continue;
        std::string word;
        while (words >> word) {
            const float value = stringToFloat(word);
            if (value == STRING_TO_FLOAT_FAILURE)
                return logger().error("Can't parse camera command [%s]", item.c_str());
            command.values.push_back(value);
        }
        commands.push_back(std::move(command));
    }
    if (commands.empty())
        return logger().error("Expected commands for camera. Found empty string");
    out = std::move(commands);
    return true;
}

} // namespace kv
