// Pictures of the things a player carries in a game's inventory, drawn by
// code from a few flat shapes on a transparent ground: an oil can and the
// bag the inventory opens from. They are small flat icons, so the shapes
// are plain rectangles, a thick line and an ellipse, each with a darker rim
// that keeps it readable on a dark or a light screen.
#pragma once

#include "core/image/ImageBuffer.h"

#include <cstdint>
#include <string>

namespace kv {

inline constexpr int32_t ITEM_PICTURE_MIN_SIZE = 16;
inline constexpr int32_t ITEM_PICTURE_MAX_SIZE = 1024;

// The colours the pictures are drawn in (0xAARRGGBB), so that tests and
// the game's checks can look for them.
inline constexpr uint32_t OIL_CAN_BODY = 0xFFC83C1E;
inline constexpr uint32_t OIL_CAN_METAL = 0xFFA8A8B0;
inline constexpr uint32_t BAG_CLOTH = 0xFF8B5A2B;
inline constexpr uint32_t BAG_TIE = 0xFFE0C070;

// A size x size oil can: a red body, a grey neck and spout rising to the
// right, a dark handle over the body. Empty (logged) for a size outside
// ITEM_PICTURE_MIN_SIZE..ITEM_PICTURE_MAX_SIZE.
ImageBuffer oilCanPicture(int32_t size);

// A size x size cloth bag tied at its neck. Empty (logged) for a size
// outside the same range.
ImageBuffer bagPicture(int32_t size);

// The picture of that kind ("oil_can" or "bag"); empty (logged) for another
// kind or a size outside the range.
ImageBuffer itemPicture(const std::string& kind, int32_t size);

} // namespace kv
