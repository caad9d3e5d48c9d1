// BitmapFontCache: the process-wide cache of bitmap fonts of the game's own format (a glyph
// font file of palettised pictures, one per character code, and a separate 256-colour
// palette file). It loads glyphs on demand, keeps them as textures, and composes whole
// texts into one texture. Game thread only.
//
// Glyph font file, little-endian: 256 u32 offsets (entry c at 4 c; 0 = no glyph), and at
// each offset a glyph record: s16 x offset, s16 y offset (larger = lower), u16 width w,
// u16 height h, then w x h palette indices row by row. A glyph with w x h below 2 is a
// blank of the size and offsets of the glyph of 'c' (code 99). Palette file: 768 bytes,
// 256 entries of red, green, blue.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"

struct GlyphMetrics {
    // Pixels kept of a glyph on each side: nothing past it is ever drawn.
    static constexpr uint32_t MAX_KEPT_SIDE = 256;

    int16_t m_sXOffset = 0;
    int16_t m_sYOffset = 0;
    uint16_t m_usWidth = 0;
    uint16_t m_usHeight = 0;
    // The palette indices once the glyph has been read, row by row, cut at 256 columns
    // and rows (KeptColumns() bytes a row, KeptRows() rows).
    std::vector<uint8_t> m_kPixels;
    bool m_bLoaded = false;

    uint32_t KeptColumns() const { return m_usWidth < MAX_KEPT_SIDE ? m_usWidth : MAX_KEPT_SIDE; }
    uint32_t KeptRows() const { return m_usHeight < MAX_KEPT_SIDE ? m_usHeight : MAX_KEPT_SIDE; }
};

struct BitmapPaletteRecord {
    std::string m_kName;
    std::array<uint8_t, 768> m_aucBytes{};
};

struct BitmapFontRecord {
    std::array<NiRef<NiImage>, 256> m_aspTextures;
    std::array<GlyphMetrics, 256> m_akMetrics;
    std::string m_kFontName;
    std::string m_kPaletteName;
    const BitmapPaletteRecord* m_pkPalette = nullptr;
    // The file was found bad once (its line is written once).
    bool m_bReportedBad = false;
};

// The last composed text: every RenderText overwrites it, so a caller copies the texture
// reference and the sizes before it renders another text.
struct RenderedText {
    NiRef<NiImage> m_spTexture;
    uint16_t m_usWidth = 0;
    uint16_t m_usHeight = 0;
};

class BitmapFontCache {
public:
    // Glyph pictures and composed texts are cut at this many pixels on each side.
    static constexpr uint32_t MAX_SIDE = GlyphMetrics::MAX_KEPT_SIDE;
    static constexpr uint32_t MIN_SIDE = 8;
    static constexpr uint32_t OFFSET_TABLE_BYTES = 256 * 4;
    static constexpr uint32_t HEADER_BYTES = 8;
    static constexpr uint32_t PALETTE_BYTES = 768;
    // The glyph whose size a blank glyph takes.
    static constexpr int BLANK_SIZE_GLYPH = 99;

    static BitmapFontCache& Get();

    // The record of the pair (compared exactly), appended when new.
    BitmapFontRecord* FindOrAddFont(const std::string& kFont, const std::string& kPalette);
    // Makes sure every character of the text that the font defines has a texture and
    // metrics; the record (also for an empty text), or null when a needed glyph cannot
    // be built (its palette is missing). A missing or bad font file leaves the characters
    // without glyphs and answers the record; a glyph whose bytes lie past the file's end
    // is skipped and the others are made.
    BitmapFontRecord* LoadGlyphs(const std::string& kFont, const std::string& kPalette, const std::string& kText);
    // Composes the text into one new palettised texture (at most 256 x 256) and answers the
    // shared record, or null (missing or bad font file, missing palette). Glyphs that
    // cannot be read contribute nothing, as glyphs the font does not define.
    RenderedText* RenderText(const std::string& kFont, const std::string& kPalette, const std::string& kText);
    // Fills the record without file names from the images "fonts/<n>.tga"; true.
    bool LoadTgaGlyphSet();

    // Lets every texture and record go (the program's shut-down, before the renderer).
    void Release();

    int GetFontCount() const { return static_cast<int>(m_kFonts.size()); }
    int GetPaletteCount() const { return static_cast<int>(m_kPalettes.size()); }
    const RenderedText& GetRenderedText() const { return m_kRendered; }

    // The smallest power of two not below the value, at least MIN_SIDE.
    static uint32_t TextureSide(uint32_t uiPixels);

private:
    class GlyphFile;
    // The palette record of the name, read once; null when the file is missing or short.
    const BitmapPaletteRecord* FindOrReadPalette(const std::string& kName);
    // Reads glyph c's metrics and pixels from the file into the record; false when the
    // glyph cannot be read (its entry, header or pixels lie past the file's end).
    bool ReadGlyph(GlyphFile& kFile, BitmapFontRecord& kRecord, int iCode, bool& rbPresent);
    void ReportBad(BitmapFontRecord& kRecord);

    std::vector<std::unique_ptr<BitmapFontRecord>> m_kFonts;
    std::vector<std::unique_ptr<BitmapPaletteRecord>> m_kPalettes;
    RenderedText m_kRendered;
};
