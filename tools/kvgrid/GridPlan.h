// The path-grid writer: a text floor plan made into a PathGrid and written
// as a ".grid" file (the model header and the grid's body), or with the
// counts, cell size and links the plan gives for damaged files; and the
// drawing of a grid as text.
//
// The plan, one statement a line ('#' starts a comment line):
//   cell SIZE                 edge of a cell in world units (default 1)
//   origin COLUMN ROW         world column of each map line's first character
//                             and world row of each level's first line
//   heights BASE RANGE        quantisation of heights (default: the lowest
//                             level and the span of the levels)
//   step HEIGHT               the largest height difference a link crosses
//                             (default 1)
//   level HEIGHT              starts a level: the map lines below it, one a
//                             row, '.' a walkable cell, 'x' a blocked one,
//                             '-' or ' ' none. Levels stack their cells.
//   damage rows N             writes N as the row count
//   damage cells ROW N        writes N as the cell count of stored row ROW
//   damage cellsize SIZE      writes SIZE as the cell size
//   damage link ROW INDEX PREV NEXT SIDES
//                             gives cell INDEX of stored row ROW these links
//                             (SIDES the byte of side steps, 0-255)
// Cells link to the cell of the neighbouring row or column nearest in height
// within the step; stacked cells of a column lie lower first.
#pragma once

#include "character/PathGrid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {
class DataStream;
}

namespace kv::tools {

struct GridPlanLevel {
    float height = 0.0f;
    std::vector<std::string> lines;
};

struct GridLinkDamage {
    int32_t row = 0;
    int32_t index = 0;
    int16_t prev = -1;
    int16_t next = -1;
    uint8_t sides = 0;
};

// What a damaged file says instead of the grid's own values.
struct GridFileDamage {
    std::optional<int32_t> rowCount;
    std::vector<std::pair<int32_t, int32_t>> cellCounts;
    std::optional<float> cellSize;

    bool any() const { return rowCount || !cellCounts.empty() || cellSize; }
};

struct GridPlan {
    float cellSize = 1.0f;
    int32_t columnOrigin = 0;
    int32_t rowOrigin = 0;
    std::optional<std::pair<float, float>> heights;
    float step = 1.0f;
    std::vector<GridPlanLevel> levels;
    std::vector<GridLinkDamage> links;
    GridFileDamage file;
};

// "" or what is wrong, with its line number.
std::string parseGridPlan(const std::string& text, GridPlan& out);
// The grid the plan describes, link damage applied; "" or what is wrong.
std::string buildPathGrid(const GridPlan& plan, PathGrid& out);
// The ".grid" file: the model header and the body, with the damage given;
// bytes written or negative.
int32_t writeGridFile(DataStream& stream, const PathGrid& grid, const GridFileDamage& damage = {});
// Plan text to file bytes in one step; "" or what is wrong.
std::string gridFileFromPlan(const std::string& text, std::vector<uint8_t>& bytes);
// The grid drawn as text: its values, then one layer per stacked cell of the
// columns ('.' walkable, 'x' blocked, '-' none), first row first.
std::string printGrid(const PathGrid& grid);

} // namespace kv::tools
