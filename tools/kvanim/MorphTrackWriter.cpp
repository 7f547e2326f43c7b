/*
 * Turns one table of frames into either the binary lip-sync body or the track text, and converts
 * track text to the binary form through the engine's parser and its track object. The binary
 * writer matches columns to channels by name and always writes eight weights a frame. The text
 * writer copies columns and rows as they stand and does no matching.
 */
#include "kvanim/MorphTrackWriter.h"

#include "core/stream/FieldWriter.h"
#include "model/anim/MorphTrack.h"

#include <array>
#include <cctype>
#include <charconv>

namespace kv {

namespace {

// The channel a column feeds, or -1.
int32_t columnChannel(const std::string& column)
{
    // Both sides are lowered, so "mbp" finds "MBP". Comparing sizes first keeps column[i] within
    // bounds.
    for (size_t c = 0; c < MORPH_CHANNEL_NAMES.size(); ++c) {
        const std::string name = MORPH_CHANNEL_NAMES[c];
        if (name.size() != column.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(name[i])) ==
                               std::tolower(static_cast<unsigned char>(column[i]));
        if (same)
            return static_cast<int32_t>(c);
    }
    return -1;
}

} // namespace

double morphTableSeconds(const MorphFrameTable& table)
{
    // A zero in either half of the rate gives 0 seconds instead of a division by zero. With the
    // default 22050 / 256, 441 rows last 441 * 256 / 22050 = 5.12 seconds.
    if (table.numerator == 0 || table.denominator == 0)
        return 0.0;
    return static_cast<double>(table.rows.size()) * table.denominator / table.numerator;
}

int32_t writeLipFile(DataStream& out, const MorphFrameTable& table)
{
    const double seconds = morphTableSeconds(table);
    const double n = static_cast<double>(table.rows.size());
    FieldWriter fields(out);
    // The derived rate is one over the whole duration, not samples a second: 5.12 seconds store
    // 0.1953125. An empty table stores 0 here and in the step.
    fields(table.rate.value_or(seconds > 0.0 ? 1.0 / seconds : 0.0));
    fields(table.frameStep.value_or(n > 0.0 ? 1.0 / n : 0.0));
    fields(table.frameCount.value_or(static_cast<int32_t>(table.rows.size())));
    for (const std::vector<float>& row : table.rows) {
        // Channels that no column names stay 0. When two columns name the same channel, the later
        // one wins.
        std::array<float, 8> frame{};
        for (size_t k = 0; k < row.size() && k < table.columns.size(); ++k) {
            const int32_t channel = columnChannel(table.columns[k]);
            if (channel >= 0)
                frame[static_cast<size_t>(channel)] = row[k];
        }
        for (const float weight : frame)
            fields(weight);
    }
    return fields.result();
}

std::string morphTrackText(const MorphFrameTable& table)
{
    std::string text = "[Common]\n";
    text += "SamplesPerSecNumerator " + std::to_string(table.numerator) + "\n";
    text += "SamplesPerSecDenominator " + std::to_string(table.denominator) + "\n";
    text += "\n[Channels]\n";
    for (const std::string& column : table.columns)
        text += column + "\n";
    text += "\n[Data]\n";
    for (const std::vector<float>& row : table.rows) {
        for (size_t k = 0; k < row.size(); ++k) {
            // The shortest text that reads back as the same float, in the C
            // locale's form.
            char value[32];
            const auto written = std::to_chars(value, value + sizeof value, row[k]);
            text += (k > 0 ? "\t" : "") + std::string(value, written.ptr);
        }
        text += "\n";
    }
    return text;
}

std::string lipFromTrackText(const std::string& text, DataStream& out)
{
    KvMorphAnimationDataInstance track;
    if (!parseTrackText(text, track))
        return "not a lip-sync track (see the log above)";
    if (track.write(out) < 0)
        return "can't write the track";
    return {};
}

} // namespace kv
