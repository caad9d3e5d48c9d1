// The font table of FastFont texts: one record per registered font, each a glyph table of
// 256 entries (texel rectangle on a 256 x 256 page and the page, 0 or 1) and the file names
// of its two page images. Records live until process exit; the menu driver registers the
// menu font as index 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct FontGlyph {
    // Texel coordinates on the page, right and bottom inclusive.
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;
    // The page, read as its low byte.
    int32_t m_iPage = 0;
};

using FontGlyphTable = std::array<FontGlyph, 256>;

struct FontRecord {
    FontGlyphTable m_kGlyphs;
    std::string m_kPage0;
    std::string m_kPage1;
};

// Appends a font (the table and names copied) and answers its index.
int AddFont(const char* pcPage0, const char* pcPage1, const FontGlyphTable& kGlyphs);
int GetFontCount();
// The record of that index; an index outside the table answers font 0; null while the
// table is empty.
const FontRecord* GetFont(int iIndex);
// Empties the table (tests; the game keeps its fonts until exit).
void ClearFonts();
