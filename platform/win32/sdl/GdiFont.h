// The bitmap font of the GDI subset: 5 x 7 glyphs for the printable ASCII characters in
// cells of 6 x 8 pixels.
#pragma once

constexpr int kGdiFontCellWidth = 6;
constexpr int kGdiFontCellHeight = 8;

// True when the glyph of character ch has its pixel at (col, row) of the cell set.
// Characters outside the printable range draw as a hollow box.
bool GdiGlyphPixel(unsigned char ch, int col, int row);
