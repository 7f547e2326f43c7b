// A grid drawn as text.
#include "kvgrid/GridPlan.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace kv::tools {

// Takes two passes: the first finds the column span and the deepest stack, the second draws one
// map per depth. With no cells the two column limits keep their extreme start values, but layers
// stays 0, so the origin column prints as 0 and no map is drawn.
std::string printGrid(const PathGrid& grid)
{
    int32_t firstColumn = INT32_MAX;
    int32_t lastColumn = INT32_MIN;
    size_t layers = 0;
    for (const PathGrid::Row& row : grid.rows) {
        std::map<int32_t, size_t> perColumn;
        for (const PathGridCell& cell : row) {
            firstColumn = std::min<int32_t>(firstColumn, cell.column);
            lastColumn = std::max<int32_t>(lastColumn, cell.column);
            layers = std::max(layers, ++perColumn[cell.column]);
        }
    }
    char line[256];
    std::snprintf(line, sizeof(line), "cell %g\norigin %d %d\nheights %g %g\n# %zu rows, %d cells\n",
        static_cast<double>(grid.cellSize), layers > 0 ? firstColumn : 0, static_cast<int>(grid.rowOrigin),
        static_cast<double>(grid.baseHeight), static_cast<double>(grid.heightRange), grid.rows.size(),
        grid.cellCount());
    std::string text = line;
    for (size_t layer = 0; layer < layers; ++layer) {
        text += "# layer " + std::to_string(layer + 1) + "\n";
        for (const PathGrid::Row& row : grid.rows) {
            // Both end columns count, so columns -2 to 3 give six characters.
            std::string drawn(static_cast<size_t>(lastColumn - firstColumn + 1), '-');
            std::map<int32_t, size_t> seen;
            // A layer is the cell's turn among those sharing its column in this row, in stored
            // order; heights are not compared.
            for (const PathGridCell& cell : row)
                if (seen[cell.column]++ == layer)
                    drawn[static_cast<size_t>(cell.column - firstColumn)] = cell.blocked() ? 'x' : '.';
            text += drawn + "\n";
        }
    }
    return text;
}

} // namespace kv::tools
