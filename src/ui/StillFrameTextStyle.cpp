/*
 * Resolves a style name to one row of a style table and copies that row's cells onto an item.
 * setItemStyle completes the name, records it on the item, finds the table and row, and then
 * applies the text keys if the item has glyphs, followed by the particle keys. Keys without a cell
 * leave the item's values alone. Nothing is rolled back: when a key fails, the ones applied before
 * it stay in effect.
 */
#include "ui/StillFrameTextStyle.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"

#include <string>

namespace kv {
namespace {

// One row of a style table.
class StyleRow {
public:
    StyleRow(const ScriptVariable& table, int32_t row) : table_(table), row_(row) {}

    // The row counts from 0, as findInFirstChild gives it. Null stands for a missing column as
    // well as a missing cell, so callers treat both as a key that is not set.
    const ScriptVariable* cell(const char* key) const
    {
        const ScriptVariable* column = table_.find(key);
        return column ? column->childAt(row_) : nullptr;
    }
    bool has(const char* key) const { return cell(key) != nullptr; }

private:
    const ScriptVariable& table_;
    int32_t row_;
};

bool setColourText(ARGBColor& colour, const std::string& text, const char* function, const std::string& item)
{
    if (colour.setRGBText(text.c_str()))
        return true;
    return logger().scriptError("Fail execute string func [%s] for %s [%s]", function, "stillframe", item.c_str());
}

// The keys of a style that apply to an item showing text.
// False when a colour is refused, which ends the style there; `result` is
// the outcome of setting the text again with a new size or font.
bool applyTextKeys(StillFrameScriptDataItem& item, FontData* fonts, const StyleRow& row, bool& result)
{
    StillFrameItemText& text = item.text;
    const std::string& name = item.name();
    // Starting from the current size and font lets a style that names just one of them keep the
    // other.
    float size = text.fontSize;
    std::string font = text.fontName;
    if (const ScriptVariable* cell = row.cell("size"))
        size = cell->asNumber();
    if (const ScriptVariable* cell = row.cell("font"))
        font = cell->asText();
    // The hex colour comes before the single channels, so a row holding both ends up with r, g, b
    // and a replacing what hex set.
    if (const ScriptVariable* cell = row.cell("hex")) {
        if (!setColourText(item.colour, cell->asText(), "color.setRGBText", name))
            return false;
    }
    // Red, green and blue are stored halved, as hex text stores them.
    if (const ScriptVariable* cell = row.cell("r"))
        item.colour.r = cell->asNumber() * 0.5f;
    if (const ScriptVariable* cell = row.cell("g"))
        item.colour.g = cell->asNumber() * 0.5f;
    if (const ScriptVariable* cell = row.cell("b"))
        item.colour.b = cell->asNumber() * 0.5f;
    if (const ScriptVariable* cell = row.cell("a"))
        item.colour.a = cell->asNumber();

    result = true;
    // Setting the text again is done only for a real change of size or font. Its failure does not
    // stop the keys below; it is handed back through result.
    if ((row.has("size") || row.has("font")) && (size != text.fontSize || font != text.fontName)) {
        // The copies go with the old layout: keep the text to set again.
        const bool wide = text.hasWide;
        const std::u16string wideText = text.wide;
        const std::string narrowText = text.narrow;
        result = wide ? text.setText(item, fonts, wideText.c_str(), nullptr, size, font.c_str())
                      : text.setText(item, fonts, nullptr, narrowText.c_str(), size, font.c_str());
    }
    if (const ScriptVariable* cell = row.cell("shadow"))
        item.shadowColour.a = cell->asNumber();
    if (const ScriptVariable* cell = row.cell("shex")) {
        if (!setColourText(item.shadowColour, cell->asText(), "this->shadow.color.setRGBText", name))
            return false;
    }
    if (const ScriptVariable* cell = row.cell("sx"))
        item.shadowDx = cell->asNumber();
    if (const ScriptVariable* cell = row.cell("sy"))
        item.shadowDy = cell->asNumber();
    if (const ScriptVariable* cell = row.cell("sw"))
        item.shadowDw = cell->asNumber();
    if (const ScriptVariable* cell = row.cell("sh"))
        item.shadowDh = cell->asNumber();
    return true;
}

bool failedParticle(const char* kind, const char* function, const std::string& item)
{
    return logger().scriptError("Fail execute %s func [%s] for %s [%s]", kind, function, "stillframe", item.c_str());
}

// The keys of a style for the particle effect: an item without text may
// take an effect by name; one that has an effect takes its pause, mask and
// the item effects it follows.
bool applyParticleKeys(StillFrameScriptDataItem& item, StillFrameData* layer, const StyleRow& row)
{
    const std::string& name = item.name();
    StillFrameItemParticles& particles = item.particles;
    if (item.glyphs.empty()) {
        if (const ScriptVariable* cell = row.cell("particle")) {
            const std::string effect = cell->asText();
            // Without a layer this fails, but just for a row that names a particle effect.
            if (!layer || !particles.set(*layer, item, effect.c_str()))
                return failedParticle("string", "this->particle.setParticle", name);
        }
    }
    // An item without an effect ignores the remaining particle keys, and that counts as success.
    if (!particles.system)
        return true;
    if (const ScriptVariable* cell = row.cell("particle_pause")) {
        StillFrameHost* host = layer ? layer->host() : nullptr;
        // Without a layer or host, a default-constructed CurrentTime stands in for the host's
        // time.
        if (!particles.pause(cell->asBool(), host ? host->currentTime() : CurrentTime()))
            return failedParticle("bool", "particle.pauseParticle", name);
    }
    if (const ScriptVariable* cell = row.cell("particle_power"))
        particles.maskPower = cell->asNumber();
    if (const ScriptVariable* cell = row.cell("particle_mask")) {
        // The mask is loaded under the item's own name. A false cell does nothing here, so it does
        // not take away a mask already loaded.
        if (cell->asBool() && !item.loadParticleMask(name.c_str()))
            return failedParticle("bool", "particle.mask.setImage", name);
    }
    // The play effect is set before the pause effect, and a failure of the first leaves the second
    // unread.
    for (const bool play : {true, false}) {
        const ScriptVariable* cell = row.cell(play ? "particle_play_effect" : "particle_pause_effect");
        if (!cell)
            continue;
        const std::string effect = cell->asText();
        if (!particles.setEffect(effect.c_str(), play, name))
            return failedParticle("string", "particle.setEffect", name);
    }
    return true;
}

} // namespace

bool setItemStyle(StillFrameScriptDataItem& item, FontData* fonts, const ScriptVariable* globals, const char* style,
    StillFrameData* layer)
{
    StillFrameItemText& text = item.text;
    if (!style) {
        text.styleName.clear();
        return true;
    }
    std::string name = style;
    bool quiet = false;
    // A variant replaces any variant the current style has. With title.big#red as the current
    // style, #blue becomes title.big#blue and a bare # becomes title.big. The bare form is not
    // quiet, so a missing base is logged. With no current style there is nothing to build on.
    if (name.starts_with('#')) {
        if (text.styleName.empty())
            return false;
        std::string base = text.styleName.substr(0, text.styleName.find('#'));
        quiet = name.size() > 1;
        name = quiet ? base + name : base;
    }
    // The cut comes after base and variant are joined, so an overlong name loses the end of its
    // variant first.
    name.resize(std::min(name.size(), StillFrameItemText::STYLE_NAME_LIMIT));
    // Recorded before the lookups, so the item keeps this name even when the table or row is
    // missing, and a later variant builds on it.
    text.styleName = name;

    // The search starts at the second character, so a leading dot never splits the name. For
    // title.big#red the table is style.text.title and the row is big#red: a variant is a row of
    // its own.
    const size_t dot = name.size() > 1 ? name.find('.', 1) : std::string::npos;
    if (dot == std::string::npos)
        return logger().scriptError("Stillframe: invalid style name [%s] for stillframe [%s]", name.c_str(),
            item.name().c_str());
    const std::string path = "style.text." + name.substr(0, dot);
    const std::string sub = name.substr(dot + 1);
    if (!globals)
        return logger().scriptError("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
    const ScriptVariable* table = globals->find(path);
    if (!table) {
        if (quiet)
            return false;
        return logger().scriptError("Stillframe: Can't find style [%s] for stillframe [%s]", name.c_str(),
            item.name().c_str());
    }
    // A sub-style name longer than MAX_NAME counts as missing without being looked up.
    const int32_t row = sub.size() <= ScriptVariable::MAX_NAME ? table->findInFirstChild(sub) : -1;
    if (row < 0) {
        if (quiet)
            return false;
        return logger().scriptError("Stillframe: Can't find sub-style [%s] for stillframe [%s]", sub.c_str(),
            item.name().c_str());
    }
    const StyleRow values(*table, row);
    bool textSet = true;
    if (!item.glyphs.empty() && !applyTextKeys(item, fonts, values, textSet))
        return false;
    // The particle keys come first in this expression so that they are applied even when setting
    // the text failed; that failure still makes the answer false. A refused colour, by contrast,
    // returns above and skips them.
    return applyParticleKeys(item, layer, values) && textSet;
}

} // namespace kv
