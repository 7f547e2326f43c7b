/*
 * Turns a text into glyph quads on an item and makes the font's picture the item's image. The
 * variable and UTF-8 entry points only convert their input and hand it to setText, which drops the
 * old text, finds the font, loads its picture and runs the layout. The layout's size is written
 * back to the item, while font name and size stay in the text record for later calls. When no
 * glyphs can be laid out, a plain white picture takes their place.
 */
#include "ui/StillFrameItemText.h"

#include "core/log/Logger.h"
#include "core/resource/FontData.h"
#include "core/util/StringUtils.h"
#include "core/variables/ScriptVariable.h"
#include "platform/text/CodePage.h"
#include "render/frame/RenderCore.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameData.h"
#include "ui/FontMetrics.h"
#include "ui/StillFrameScriptDataItem.h"
#include "ui/StillFrameTextLayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

namespace kv {
namespace {

constexpr const char* WHITE_MAP = "ProcWhiteMap";
// The conversion buffer of UTF-8 text, its terminator included.
constexpr size_t UTF8_BUFFER_UNITS = 1000;

// The index of a name is returned as its alignment value, so the order here must match the
// TEXT_ALIGN constants.
constexpr std::array<const char*, 4> ALIGN_NAMES = {"left", "right", "center", "align"};

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The font name split from its alignment suffix, both lower case.
int32_t splitAlignment(std::string& fontName)
{
    fontName = lowerCase(fontName);
    // The first dot splits the name: "Console.Center" gives "console" and index 2, while
    // "a.b.center" leaves the suffix "b.center", which matches nothing.
    const size_t dot = fontName.find('.');
    if (dot == std::string::npos)
        return TEXT_ALIGN_LEFT;
    const std::string suffix = fontName.substr(dot + 1);
    fontName.resize(dot);
    // A bare trailing dot gives the unknown alignment without the error logged for a wrong suffix.
    if (suffix.empty())
        return TEXT_ALIGN_UNKNOWN;
    for (size_t i = 0; i < ALIGN_NAMES.size(); ++i) {
        if (suffix == ALIGN_NAMES[i])
            return static_cast<int32_t>(i);
    }
    logger().error("Invalid TEXT_ALIGN map name [%s]", suffix.c_str());
    return TEXT_ALIGN_UNKNOWN;
}

// The UTF-16 units of the first `limit` whole characters' worth.
std::u16string cutAtWholeCharacter(std::u16string text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // With a limit of 999, a high surrogate at index 998 is dropped and 998 units remain.
    size_t end = limit;
    // A high surrogate whose low half falls beyond the limit goes too.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        --end;
    text.resize(end);
    return text;
}

} // namespace

FontData* layerFonts(StillFrameData* layer)
{
    RenderCore* render = layer ? layer->renderCore() : nullptr;
    return render ? &render->fonts() : nullptr;
}

const KvFontHandler* findFont(FontData* fonts, std::string_view name)
{
    if (!fonts)
        return nullptr;
    ResourceEntry* entry = fonts->findOrCreate(name, true);
    if (!entry)
        return nullptr;
    ResourceSlot& slot = entry->slot();
    // A slot already marked unavailable is not loaded again. The load's own result is ignored
    // because the header flag is tested afterwards.
    if (!slot.has(SLOT_HEADER) && !slot.has(SLOT_UNAVAILABLE))
        (void)slot.loadHeader(nullptr);
    return slot.has(SLOT_HEADER) ? FontData::dataOf(*entry) : nullptr;
}

// Font name, size and wrapping survive, so a later text can go without them.
void StillFrameItemText::clear(StillFrameScriptDataItem& item)
{
    item.glyphs.clear();
    clearCopies();
    item.image.texture->release(false);
}

// The text pointers must not point into this record's own copies, since those are emptied before
// the new text is read.
bool StillFrameItemText::setText(StillFrameScriptDataItem& item, FontData* fonts, const char16_t* wideText,
    const char* narrowText, float size, const char* font)
{
    if (size > 0.0f)
        fontSize = size;
    if (font && *font)
        fontName = std::string(font).substr(0, FONT_NAME_LIMIT);
    // Done before the null check, so a refused call also leaves the item without its old text.
    clear(item);
    if (!wideText && !narrowText)
        return logger().scriptError("Stillframe [%s] can't be set by NULL text ptr", item.name().c_str());
    if (autoWidth())
        item.width = 0.0f;

    // The font and its alignment; the font's picture becomes the item's.
    std::string name = fontName;
    TextLayoutRequest request;
    request.align = splitAlignment(name);
    const KvFontHandler* handler = findFont(fonts, name);
    // Declared outside the branch because the request keeps a pointer to it until the layout has
    // run.
    std::optional<FontMetrics> metrics;
    if (!handler) {
        logger().error("Can`t find font [%s]", name.c_str());
    } else {
        metrics.emplace(*handler);
        request.font = &*metrics;
        item.image.texture->release(false);
        item.image.resetFrame();
        // Settings left by an earlier picture must not carry over to the font's picture.
        item.image.flags &= ~(StillFrameImageSource::WRAP_U | StillFrameImageSource::WRAP_V |
                              StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED);
        item.image.variant = 0;
        (void)item.loadImage(name.c_str());
    }
    // A width beyond any screen (or none at all from a script) lays out at the
    // text's own width or the widest allowed.
    request.width = std::isfinite(item.width) ? static_cast<int32_t>(std::clamp(item.width, -2.0e9f, 2.0e9f)) : 0;
    request.size = fontSize;
    request.boxHeight = boxHeight;
    // 8-bit text always wraps.
    request.wrap = wideText ? wrap : true;
    item.image.resetFrame();

    TextLayoutResult result;
    bool laidOut = false;
    if (wideText) {
        // The layout reads the stored copy rather than the caller's pointer.
        wide = wideText;
        hasWide = true;
        laidOut = layoutText(std::u16string_view(wide), request, item.glyphs, result);
    } else {
        narrow = narrowText;
        hasNarrow = true;
        laidOut = layoutText(std::string_view(narrow), request, item.glyphs, result);
    }
    // Only the last line's width is scaled here: 40 units at size 0.5 are stored as 20, while
    // measuredWidth stays as the layout gave it.
    lastLineWidth = result.lastLineWidth * fontSize;
    measuredWidth = result.measuredWidth;
    if (laidOut) {
        item.height = result.height;
        // A layout without a measured width leaves the item's width alone, which is 0 under
        // automatic width.
        if (result.measuredWidth > 0.0f)
            item.width = result.measuredWidth;
        return true;
    }
    // Leftover quads must not be drawn with the white picture. The text copies stay if that
    // picture loads, and go with everything else if it does not.
    item.glyphs.clear();
    item.image.flags &= ~(StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED);
    if (item.loadImage(WHITE_MAP) && item.image.texture->present())
        return true;
    clear(item);
    return false;
}

bool StillFrameItemText::setTextFromVariable(StillFrameScriptDataItem& item, FontData* fonts,
    const ScriptVariable* cell, float size, const char* font)
{
    if (!cell)
        return logger().scriptError("Stillframe: Can't set wchar text to NULL ptr for stillframe [%s]",
            item.name().c_str());
    const std::u16string value = cell->asWideText();
    return setText(item, fonts, value.c_str(), nullptr, size, font);
}

bool StillFrameItemText::setTextUtf8(StillFrameScriptDataItem& item, FontData* fonts, std::string_view utf8)
{
    std::optional<std::u16string> converted = platform::codePageToUtf16(utf8, platform::CODE_PAGE_UTF8);
    // A failed conversion becomes an empty text, not a null one, so setText does not refuse it.
    // The size of -1 and the empty font name below keep the current ones.
    const std::u16string value = cutAtWholeCharacter(converted ? std::move(*converted) : std::u16string(),
        UTF8_BUFFER_UNITS - 1);
    return setText(item, fonts, value.c_str(), nullptr, -1.0f, "");
}

} // namespace kv
