/*
 * Draws log records as coloured text lines over a background picture, using items made in a layer
 * that it doesn't own. The settings give the font, the bottom line and the picture's file;
 * loadBackground registers that picture, and show loads it later by the same derived name, so the
 * background settings should be read before both. show makes or finds the items and keeps their
 * handles, render looks the handles up each frame and fills the lines from the logger, and clear
 * deletes the items and forgets the handles.
 */
#include "ui/ScreenConsole.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/math/ScreenTransforms.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "render/resource/texture/TextureManager.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameItemText.h"
#include "ui/StillFrameScriptDataItem.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

constexpr const char* SECTION = "console";

// The texture's name: the file's last component without its extension.
std::string textureName(const std::string& file)
{
    // For example "ui/console_bg.png" gives "console_bg". The query in loadBackground and the
    // image load in show both use this form, so they must keep deriving it the same way.
    FilePath path(file);
    path.removeExtension();
    return path.empty() ? std::string() : path.component(path.count() - 1);
}

} // namespace

ScreenConsole::ScreenConsole(StillFrameData& layer) : layer_(layer) {}

ScreenConsole::~ScreenConsole() = default;

void ScreenConsole::readSettings(const IniConfig& settings)
{
    fontSize_ = readFloatSetting(settings, SECTION, "font_size", 1.0f);
    fontName_ = readTextSetting(settings, SECTION, "font", "console");
    bottomLine_ = readFloatSetting(settings, SECTION, "bottom_line", 384.0f);
}

void ScreenConsole::readBackgroundSettings(const IniConfig& settings)
{
    backgroundFile_ = readTextSetting(settings, SECTION, "console_bg", DEFAULT_BACKGROUND);
}

bool ScreenConsole::loadBackground(TextureManager& textures, IniConfig* settings, const PathTable* paths)
{
    // A device made again finds the picture registered the first time. The
    // console is hidden in the game, so a missing picture is worth a warning,
    // not an error of the run.
    if (!textures.query(textureName(backgroundFile_), TEXTURE_FIND_AUTOMATIC)
        && !textures.registerExternal(backgroundFile_, false))
        logger().warning("Can't import texture [%s]", backgroundFile_.c_str());
    displayPosition_ = 0;
    if (settings && paths) {
        // This only adds values to `settings`; the font and bottom line members change when
        // readSettings is called with them afterwards.
        const std::string& file = paths->get(PATH_CONSOLE_INI);
        if (fileExists(file))
            (void)settings->readFile(file, true); // a file that cannot be read is logged
    }
    return true;
}

void ScreenConsole::clear()
{
    // A handle of 0 stands for no item, and one whose item the layer has already deleted resolves
    // to null, so neither leads to a deletion.
    for (const uint64_t handle : {background_, second_})
        if (StillFrameScriptDataItem* item = handle ? layer_.byHandle(handle) : nullptr)
            layer_.del(item);
    // Has to come before lines_ is emptied, because lineItems walks that list.
    for (StillFrameScriptDataItem* line : lineItems())
        layer_.del(line);
    background_ = 0;
    second_ = 0;
    lines_.clear();
    text_.clear();
    shown_ = false;
    frozen_ = false;
}

void ScreenConsole::show(int32_t lineCount)
{
    lineCount_ = std::max(lineCount, 0);
    StillFrameScriptDataItem* background = backgroundItem();
    // Tries the kept handle, then the item's name, then a new item. The body runs only for a newly
    // made item, so an existing background keeps its order, size, colour and picture, even if
    // bottomLine_ has changed since.
    if (!background && (background = layer_.find(BACKGROUND_ITEM)) == nullptr
        && (background = layer_.create(BACKGROUND_ITEM)) != nullptr) {
        background->order = BACKGROUND_ORDER;
        background->setRectangle(0.0f, 0.0f, VIRTUAL_SCREEN_WIDTH, bottomLine_);
        background->setColour(0.5f, 0.5f, 0.5f, 1.0f);
        (void)background->loadImage(textureName(backgroundFile_).c_str()); // a missing picture is logged
    }
    background_ = background ? background->handle() : 0;
    // Lines deleted behind the console's back are made again.
    std::erase_if(lines_, [this](uint64_t handle) { return !layer_.byHandle(handle); });
    // The comparison includes lineCount_ itself, hence one line more than the count: show(3) on an
    // empty console makes "console_line00" to "console_line03". Asking for fewer lines later
    // deletes none.
    while (static_cast<int32_t>(lines_.size()) <= lineCount_) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s%02d", LINE_ITEM_PREFIX, static_cast<int>(lines_.size()));
        StillFrameScriptDataItem* line = layer_.find(name);
        if (!line)
            line = layer_.create(name);
        // Without this exit a layer that can't make the item would keep the loop going forever, as
        // lines_ would not grow.
        if (!line)
            break;
        line->order = BACKGROUND_ORDER + 1;
        line->x = LEFT_MARGIN;
        line->width = VIRTUAL_SCREEN_WIDTH - 2.0f * LEFT_MARGIN;
        lines_.push_back(line->handle());
    }
    shown_ = true;
}

void ScreenConsole::freeze(int32_t recordIndex)
{
    // The index is not checked here; render limits it to the newest record, and a negative one
    // draws nothing.
    frozen_ = true;
    frozenIndex_ = recordIndex;
}

void ScreenConsole::render()
{
    if (!shown_)
        return;
    Logger& log = logger();
    // An empty log gives -1, which the loop's `record >= 0` test turns into no drawing at all.
    const int32_t newest = log.recordCount() - 1;
    // A frozen index past the end falls back to the newest record: frozen at 50 with 31 records,
    // the display starts at record 30.
    int32_t record = frozen_ ? std::min(frozenIndex_, newest) : newest;
    float y = bottomLine_ - BOTTOM_MARGIN;
    FontData* fonts = layerFonts(&layer_);
    // One line per record, downwards from the start; the log may hold fewer
    // records, and the console fewer items, than lines.
    for (int32_t i = 0; i <= lineCount_ && record >= 0 && i < static_cast<int32_t>(lines_.size()); ++i, --record) {
        StillFrameScriptDataItem* item = layer_.byHandle(lines_[static_cast<size_t>(i)]);
        // Stops at the first vanished item; the lines above it keep their former text until show
        // has made the items complete again.
        if (!item)
            break;
        const LogRecord entry = log.record(record);
        (void)lineColour_.parse(kindColour(entry));
        StillFrameScriptDataItem& line = *item;
        const std::string& text = entry.hasText ? entry.text : text_;
        (void)line.text.setText(line, fonts, nullptr, text.c_str(), fontSize_, fontName_.c_str());
        line.setColour(lineColour_.r, lineColour_.g, lineColour_.b, 1.0f);
        line.y = y - line.height;
        y -= line.height;
    }
}

std::vector<StillFrameScriptDataItem*> ScreenConsole::lineItems() const
{
    std::vector<StillFrameScriptDataItem*> items;
    // Handles of deleted items are left out, so the result can be shorter than lines_ and its
    // positions need not match.
    for (const uint64_t handle : lines_)
        if (StillFrameScriptDataItem* item = layer_.byHandle(handle))
            items.push_back(item);
    return items;
}

StillFrameScriptDataItem* ScreenConsole::backgroundItem() const
{
    return background_ ? layer_.byHandle(background_) : nullptr;
}

const char* ScreenConsole::kindColour(const LogRecord& record)
{
    // Columns: SysError or Error, Warning, Info.
    static constexpr const char* TABLE[LOG_CHANNEL_COUNT][3] = {
        {"ff0000", "ffff00", "ffffff"},
        {"ff0000", "ffff00", "595151"},
        {"ffb400", "ffb400", "ffb400"},
        {"ff0000", "ff0000", "ff0000"},
        {"ff0000", "ffff00", "00ff00"},
        {"ff0000", "ffff00", "ffb400"},
        {"ff0000", "ffb400", "ffb400"},
        {"ff0000", "ffff00", "ffd46e"},
        {"bbfef4", "bbfef4", "bbfef4"},
    };
    // Clamping keeps the table index in range: a negative channel takes the first row's colours
    // and one that is too large takes the last row's.
    const int32_t channel = std::clamp(record.channel, 0, LOG_CHANNEL_COUNT - 1);
    // The dialogue channel tells a failure of the system from an error.
    if (channel == LOG_CHANNEL_DIALOGS && record.kind == LOG_SYSERROR)
        return "ffb400";
    // Kinds other than warning and info share the first column. A warning on channel 1 picks
    // column 1 and so "ffff00", an info there "595151".
    const int32_t column = record.kind == LOG_WARNING ? 1 : record.kind == LOG_INFO ? 2 : 0;
    return TABLE[channel][column];
}

} // namespace kv
