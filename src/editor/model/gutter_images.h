// The program's own gutter pictures, drawn pixel by pixel at start-up: numbered bookmarks,
// the marker, the line states and the two fold buttons.
#pragma once

#include "platform/graphics.h"

namespace kalvet {

// Indexes in GutterImages(): bookmark N (0..9) is picture N.
inline constexpr int32_t giMarker = 10, giLineModified = 11, giLineNew = 12;

// 12 x 14 pictures: bookmarks 0..9, marker, modified line, new line.
[[nodiscard]] const TImageList& GutterImages();
// Two 12 x 11 fold buttons: 0 for an expandable range ("-"), 1 for a collapsed one ("+").
[[nodiscard]] const TImageList& StdExpandButtons();
// The picture of bookmark index in GutterImages(), or -1 for numbers without one.
[[nodiscard]] constexpr int32_t DefaultBookmarkImage(int32_t index) {
    return index >= 0 && index <= 9 ? index : -1;
}

} // namespace kalvet
