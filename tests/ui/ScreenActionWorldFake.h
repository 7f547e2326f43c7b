// The world the availability check of screen actions asks: quest action
// values by object (made with -1 on first use, as the quest logic does) and
// screen sprites with named elements, each shown or hidden.
#pragma once

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "ui/ScreenActionWorld.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

struct ScreenActionWorldFake final : ScreenActionWorld {
    struct Element {
        std::string name;
        bool shown = false;
    };

    std::map<std::string, int32_t> questActions;
    // Objects whose state the check made, in order.
    std::vector<std::string> created;
    std::map<std::string, std::vector<Element>> sprites;
    int32_t availabilityQuestions = 0;

    int32_t objectAction(const char* object) override
    {
        ++availabilityQuestions;
        const auto found = questActions.find(object);
        if (found != questActions.end())
            return found->second;
        created.emplace_back(object);
        questActions[object] = -1;
        return -1;
    }
    bool hasScreenSprite(const char* sprite) override
    {
        if (sprites.count(sprite) != 0)
            return true;
        logger().error("Can't find game sprite with name [%s]", sprite);
        return false;
    }
    int32_t findElement(const char* sprite, const char* element) override
    {
        std::string lowered(element);
        for (char& c : lowered)
            c = lowerAscii(c);
        const std::vector<Element>& elements = sprites.at(sprite);
        for (size_t i = 0; i < elements.size(); ++i) {
            if (elements[i].name == lowered)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    bool isElementShown(const char* sprite, int32_t index) override
    {
        return sprites.at(sprite).at(static_cast<size_t>(index)).shown;
    }
    int32_t isElementVisible(const char* sprite, const char* prefix) override
    {
        int32_t answer = -1;
        for (const Element& element : sprites.at(sprite)) {
            if (element.name.compare(0, std::strlen(prefix), prefix) != 0)
                continue;
            if (element.shown)
                return 1;
            answer = 0;
        }
        return answer;
    }
};

} // namespace kv::test
