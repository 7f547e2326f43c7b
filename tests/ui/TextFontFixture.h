// The 2D layer with fonts made by kvfont's writer: a font is read into the
// render core's font manager from the bytes the writer makes, as the game
// reads one from its packages.
#pragma once

#include "core/resource/FontData.h"
#include "core/stream/MemoryStream.h"
#include "kvfont/FontMetricsWriter.h"
#include "support/StreamBytes.h"
#include "ui/StillFrameFixture.h"

#include <gtest/gtest.h>

namespace kv::test {

// Fonts over a layer fixture (the plain layer, or one on a host).
template <typename LayerFixture>
struct TextFontsOn : LayerFixture {
    FontData& fonts() { return this->render.fonts(); }

    // Puts a font of that name into the font manager, its header read.
    void addFont(const char* name, const FontHeaderImage& header)
    {
        MemoryStream file;
        ASSERT_GE(writeFontHeader(file, header), 0);
        MemoryStream stream = memoryStreamOf(contentsOf(file));
        ResourceEntry* entry = fonts().findOrCreate(name, false);
        ASSERT_NE(entry, nullptr);
        // No package holds it: the slot was marked missing.
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        ASSERT_TRUE(entry->slot().loadHeader(&stream));
    }
    void addFont(const char* name, const FontMetricsImage& metrics) { addFont(name, fontHeaderOf(metrics)); }

    // An item of that name and width.
    StillFrameScriptDataItem& textItem(const char* name, float width)
    {
        StillFrameScriptDataItem* item = this->data().create(name);
        EXPECT_NE(item, nullptr);
        item->width = width;
        return *item;
    }
    bool setNarrow(StillFrameScriptDataItem& item, const char* text, float size = -1.0f, const char* font = "")
    {
        return item.text.setText(item, &fonts(), nullptr, text, size, font);
    }
    bool setWide(StillFrameScriptDataItem& item, const char16_t* text, float size = -1.0f, const char* font = "")
    {
        return item.text.setText(item, &fonts(), text, nullptr, size, font);
    }
};

using TextFontFixture = TextFontsOn<StillFrameFixture>;

} // namespace kv::test
