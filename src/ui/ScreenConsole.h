// The on-screen console: the newest log records as lines of text at the
// bottom of the virtual screen, each in the colour of its channel and kind,
// over a background picture. Nothing in the game shows it; it is shown by
// whoever drives it (tests, tools), and clearing hides it again.
#pragma once

#include "core/util/ARGBColor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class IniConfig;
class PathTable;
class StillFrameData;
class StillFrameScriptDataItem;
class TextureManager;
struct LogRecord;

class ScreenConsole {
public:
    static constexpr const char* DEFAULT_BACKGROUND = "console_bg.png";
    static constexpr const char* BACKGROUND_ITEM = "console_background";
    // Line items are "console_line00", "console_line01" ... from the lowest.
    static constexpr const char* LINE_ITEM_PREFIX = "console_line";
    // The newest line ends this far above the bottom line.
    static constexpr float BOTTOM_MARGIN = 20.0f;
    static constexpr float LEFT_MARGIN = 8.0f;
    // Above every item of the game's screens.
    static constexpr int32_t BACKGROUND_ORDER = 1'000'000;

    explicit ScreenConsole(StillFrameData& layer);
    ~ScreenConsole();
    ScreenConsole(const ScreenConsole&) = delete;
    ScreenConsole& operator=(const ScreenConsole&) = delete;

    // Section console: font_size, font and bottom_line.
    void readSettings(const IniConfig& settings);
    // Section console: console_bg, a file of the loose textures folder.
    void readBackgroundSettings(const IniConfig& settings);
    // When the device is made: imports the background picture (a missing
    // one is logged and the console goes on without it) and adds console.ini
    // to `settings` when that is a file. Always true.
    bool loadBackground(TextureManager& textures, IniConfig* settings, const PathTable* paths);
    // Deletes the console's items, empties its text and hides it.
    void clear();

    // Shows the background and `lineCount` + 1 lines, making the items that
    // are missing.
    void show(int32_t lineCount);
    bool shown() const { return shown_; }
    // Lines the display step fills, beyond the items made when it exceeds them.
    void setLineCount(int32_t lineCount) { lineCount_ = lineCount; }
    int32_t lineCount() const { return lineCount_; }
    // Holds the display at one record instead of the newest.
    void freeze(int32_t recordIndex);
    void unfreeze() { frozen_ = false; }

    // The display step, once a frame while shown: the newest record (or the
    // frozen one) on the lowest line, older ones stacked above it.
    void render();

    // A record's colour as six hexadecimal digits.
    static const char* kindColour(const LogRecord& record);

    // The line items that still exist, the lowest first.
    std::vector<StillFrameScriptDataItem*> lineItems() const;
    StillFrameScriptDataItem* backgroundItem() const;
    float fontSize() const { return fontSize_; }
    const std::string& fontName() const { return fontName_; }
    float bottomLine() const { return bottomLine_; }
    const std::string& backgroundFile() const { return backgroundFile_; }
    int32_t displayPosition() const { return displayPosition_; }

private:
    // Items go by handle: the layer may delete them (a script clearing the
    // screen, the layer's own release) without asking the console.
    StillFrameData& layer_;
    std::vector<uint64_t> lines_;
    int32_t displayPosition_ = 0;
    int32_t lineCount_ = 0;
    ARGBColor lineColour_;
    bool frozen_ = false;
    int32_t frozenIndex_ = 0;
    uint64_t background_ = 0;
    // Kept empty: nothing fills a second item.
    uint64_t second_ = 0;
    std::string text_;
    bool shown_ = false;

    float fontSize_ = 1.0f;
    std::string fontName_ = "console";
    float bottomLine_ = 384.0f;
    std::string backgroundFile_ = DEFAULT_BACKGROUND;
};

} // namespace kv
