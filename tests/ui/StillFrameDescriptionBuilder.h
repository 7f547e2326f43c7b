// Still-frame descriptions built in memory: a variable with its "sf" child,
// one column per key, rows appended by key. A row that leaves a key out
// gets an empty cell there, so later rows stay in place.
#pragma once

#include "core/variables/ScriptVariable.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kv::test {

struct DescriptionCell {
    std::string key;
    std::variant<std::string, double, bool> value;
};
using DescriptionRow = std::vector<DescriptionCell>;

// The pixel rectangle every row must give: the whole of a 64 x 64 image.
inline DescriptionRow wholeImage()
{
    return {{"u", 0.0}, {"du", 64.0}, {"v", 0.0}, {"dv", 64.0}, {"image_dx", 64.0}, {"image_dy", 64.0}};
}

inline DescriptionRow joined(DescriptionRow first, const DescriptionRow& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class DescriptionBuilder {
public:
    explicit DescriptionBuilder(ScriptVariable& variable) : sf_(variable.appendChild("sf", VARIABLE_ARRAY))
    {
        sf_.appendChild("name", VARIABLE_ARRAY);
    }

    // A row: `key` names its cell in the name column, whose value is
    // `nameValue` (empty: an empty text).
    void row(const std::string& key, const std::string& nameValue, const DescriptionRow& cells)
    {
        ++rows_;
        column("name").appendChild(key).setText(nameValue);
        for (const DescriptionCell& cell : cells) {
            ScriptVariable& target = column(cell.key);
            while (target.childCount() < rows_ - 1)
                target.appendChild("");
            ScriptVariable& value = target.appendChild(key);
            if (const auto* text = std::get_if<std::string>(&cell.value))
                value.setText(*text);
            else if (const auto* number = std::get_if<double>(&cell.value))
                value.setNumber(static_cast<float>(*number));
            else
                value.setBool(std::get<bool>(cell.value));
        }
    }
    ScriptVariable& sf() { return sf_; }

private:
    ScriptVariable& column(const std::string& key)
    {
        for (int32_t i = 0; i < sf_.childCount(); ++i) {
            if (sf_.childAt(i)->name() == key)
                return *sf_.childAt(i);
        }
        return sf_.appendChild(key, VARIABLE_ARRAY);
    }

    ScriptVariable& sf_;
    int32_t rows_ = 0;
};

} // namespace kv::test
